// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/driver_pointer.h"

#include <array>
#include <string_view>

namespace {

// 'X' the black outline, 'o' the white inside; the tip is the top-left corner.
constexpr std::array<std::string_view, 16> Arrow = {
    "X",          "XX",         "XoX",        "XooX",       "XoooX",      "XooooX",
    "XoooooX",    "XooooooX",   "XoooooooX",  "XooooooooX", "XoooooXXXX", "XooXooX",
    "XoX XooX",   "XX  XooX",   "X    XooX",  "     XXX",
};

}  // namespace

// The picture is taken as rows of exactly width pixels with no gap between them, since width is
// also the step from one row to the next.
void DrawDriverPointer(uint32_t* pixels, int width, int height, int column, int row) {
  for (int dy = 0; dy < static_cast<int>(Arrow.size()); ++dy) {
    const int y = row + dy;
    if (y < 0 || y >= height) continue;
    for (int dx = 0; dx < static_cast<int>(Arrow[dy].size()); ++dx) {
      const int x = column + dx;
      const char c = Arrow[dy][dx];
      // Columns are clipped one by one, because a pixel at x = width would land at the start of
      // the next row. Blanks are skipped so the picture shows through.
      if (x < 0 || x >= width || c == ' ') continue;
      pixels[y * width + x] = c == 'X' ? 0x000000u : 0xFFFFFFu;
    }
  }
}
