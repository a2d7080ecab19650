// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A suggestion from start to end, as both qvelor-suggest and qvelor-import make it: the mode
// chosen or taken, the finders run, the points made for the table.
#include <cstddef>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "tools/suggest_options.h"
#include "tools/suggest_picture.h"

struct SuggestRequest {
  SuggestMode mode = SuggestMode::Automatic;
  std::string modelPath;
  bool flow = false;
  std::vector<ControlPoint> kept;  // the anchors with --anchored
  size_t room = MaxPoints;         // at most this many points are added
};

// The points to add after request.kept, for two pictures of one size. False with a message
// for the user (starting with the mode when one was asked for) when nothing can be suggested.
bool SuggestPoints(const Picture& start, const Picture& end, const SuggestRequest& request,
                   std::vector<ControlPoint>& added, std::string& error);
