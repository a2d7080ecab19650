// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marks picture: both pictures side by side, each pair numbered at both ends and joined by
// a line, so that a suggestion can be judged before it is loaded.
#include <string>
#include <vector>

#include "app/app_state.h"
#include "tools/suggest_picture.h"

struct MarksPicture {
  int width = 0;
  int height = 0;
  int scale = 1;  // pictures of at most 400 pixels are shown twice their size, for the numbers
  std::vector<uint8_t> rgb;
};

// Both pictures of one size, points numbered from 1 in the table's order.
MarksPicture DrawMarks(const Picture& start, const Picture& end, const std::vector<ControlPoint>& points);
// DrawMarks written as a PNG, staged and renamed into place; false with a message.
bool WriteMarks(const std::string& target, const Picture& start, const Picture& end,
                const std::vector<ControlPoint>& points, std::string& error);
