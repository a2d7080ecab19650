// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of qvelor-suggest.
#include <string>

#include "tools/suggest_faces.h"

enum class SuggestMode { Automatic, Faces, Features, Anchored };

struct SuggestOptions {
  std::string projectPath;
  SuggestMode mode = SuggestMode::Automatic;
  std::string outputPath;  // empty: the project itself is replaced
  bool keep = false;       // append to the points already there
  int maxPoints = 250;
  std::string marksPath;
  std::string textPath;      // --text: the points also written as text
  std::string fromTextPath;  // --from-text: the points taken from text instead
  std::string modelPath = DefaultLandmarkModel;
  bool flow = false;  // --features: fill the room between the matches along the optical flow
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// False with a message for standard error when the line is not usable.
bool ParseSuggestOptions(int argc, const char* const* argv, SuggestOptions& options, std::string& error);
const char* SuggestUsage();
