// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture as the suggestion units see it: red, green, blue bytes, rows from the top.
#include <cstdint>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
};
