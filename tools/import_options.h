// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of qvelor-import.
#include <string>

enum class FitMode { Crop, Pad, Face };
// Points suggested for the project, as qvelor-suggest suggests them.
enum class ImportPoints { None, Faces, Features, Automatic };

struct ImportOptions {
  std::string startPath;  // host paths of the two pictures
  std::string endPath;
  std::string outputDir = ".";
  int width = 320;  // the size at which both pictures sit side by side on the default screen
  int height = 240;
  FitMode fit = FitMode::Crop;
  bool fitGiven = false;  // without --fit, two pictures that each show a face are fitted by it
  ImportPoints points = ImportPoints::None;
  std::string modelPath;  // empty: the default landmark model
  std::string startName;  // 8.3 names chosen with --names, upper case; empty: from the inputs
  std::string endName;
  std::string projectName;  // 8.3, upper case; empty: no project
  bool force = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// "WxH" as two numbers; false when the text is not of that form (a usage error).
bool ParseSize(const std::string& text, int& width, int& height);
// Why the program would not admit pictures of this size; empty when it would.
std::string SizeProblem(int width, int height);
// A name given for a written file: upper-cased, defaultExtension added when it has none;
// false when it cannot be a DOS 8.3 name or names a folder.
bool ParseGivenName(const std::string& text, const std::string& defaultExtension, std::string& name);
// False with a message for standard error when the line is not usable.
bool ParseImportOptions(int argc, char** argv, ImportOptions& options, std::string& error);
const char* ImportUsage();
