// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/mouse_state.h"

#include <array>
#include <string_view>

#include "platform/settings.h"

namespace {

// Static because the driver is one per machine: the program reaches it through interrupt calls
// and the window backend through its pointer, neither with a handle to pass.
MouseDriverState Driver;

// 'X' the black outline, 'o' the white inside; the tip is the top-left corner.
constexpr std::array<std::string_view, 16> Arrow = {
    "X",          "XX",         "XoX",        "XooX",       "XoooX",      "XooooX",
    "XoooooX",    "XooooooX",   "XoooooooX",  "XooooooooX", "XoooooXXXX", "XooXooX",
    "XoX XooX",   "XX  XooX",   "X    XooX",  "     XXX",
};

}  // namespace

MouseDriverState& MouseDriver() { return Driver; }

void MouseDriverInit() { Driver = MouseDriverState{}; }

bool MouseDriverPointer(int& column, int& row) {
  if (Settings().noMouse || Driver.showCount < 0) return false;
  MousePixelFromUnits(ScreenMode::Vga, Driver.x, Driver.y, column, row);
  return true;
}

void DrawDriverPointer(uint32_t* pixels, int width, int height, int column, int row) {
  for (int dy = 0; dy < static_cast<int>(Arrow.size()); ++dy) {
    const int y = row + dy;
    if (y < 0 || y >= height) continue;
    for (int dx = 0; dx < static_cast<int>(Arrow[dy].size()); ++dx) {
      const int x = column + dx;
      const char c = Arrow[dy][dx];
      if (x < 0 || x >= width || c == ' ') continue;
      pixels[y * width + x] = c == 'X' ? 0x000000u : 0xFFFFFFu;
    }
  }
}
