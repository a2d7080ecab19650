// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/vga_screen.h"

#include <algorithm>
#include <array>

#include "platform/screen/font.h"
#include "platform/host/host.h"
#include "platform/screen/screen_state.h"

namespace {

constexpr int VgaWidth = 320;
constexpr int VgaHeight = 200;
constexpr int CharAdvance = 9;

using Rgb = std::array<uint8_t, 3>;

// The 24 hues of each block of the default palette, as indices into that block's five
// levels (red, green, blue): blue, through magenta, red, yellow, green, cyan, back to blue.
constexpr std::array<std::array<uint8_t, 3>, 24> HueSteps = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

// Three intensities times three saturations.
constexpr std::array<std::array<uint8_t, 5>, 9> HueLevels = {{
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16},
}};

constexpr std::array<Rgb, 16> EgaColours = {{
    {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0},
    {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21},
    {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

constexpr std::array<uint8_t, 16> Greys = {0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};

void SetDefaultPalette(ScreenState& s) {
  int index = 0;
  for (const Rgb& c : EgaColours) s.palette[index++] = c;
  for (uint8_t g : Greys) s.palette[index++] = {g, g, g};
  for (const auto& levels : HueLevels)
    for (const auto& step : HueSteps)
      s.palette[index++] = {levels[step[0]], levels[step[1]], levels[step[2]]};
  while (index < 256) s.palette[index++] = {0, 0, 0};
}

inline void Plot(ScreenState& s, long long x, long long y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= VgaWidth || y >= VgaHeight) return;
  s.vga[static_cast<size_t>(y * VgaWidth + x)] = colour;
}

// Pixels x1 ... x2 of row y (x1 <= x2), clipped to the screen.
void Span(ScreenState& s, long long x1, long long x2, long long y, uint8_t colour) {
  if (y < 0 || y >= VgaHeight) return;
  x1 = std::max<long long>(x1, 0);
  x2 = std::min<long long>(x2, VgaWidth - 1);
  if (x1 > x2) return;
  std::fill_n(s.vga.begin() + y * VgaWidth + x1, x2 - x1 + 1, colour);
}

void DrawGlyph(ScreenState& s, uint8_t code, long long x, long long y, uint8_t colour) {
  const uint8_t* glyph = SmallGlyph(code);
  for (int row = 0; row < SmallGlyphRows; ++row)
    for (int col = 0; col < GlyphWidth; ++col)
      if (glyph[row] & (0x80 >> col)) Plot(s, x + col, y + row, colour);
}

}  // namespace

void SetVideoMode(uint16_t mode) {
  ScreenState& s = Screen();
  if (mode == 0x03) {
    s.mode = ScreenMode::Text;
    ++s.changes;
    HostCloseToText();
    return;
  }
  if (mode != 0x13) return;
  s.mode = ScreenMode::Vga;
  s.vga.fill(0);
  SetDefaultPalette(s);
  ++s.changes;
  HostOpenVga();
}

void WaitVerticalRetrace() { HostWaitRetrace(); }

std::string IntToStr(int32_t value) { return std::to_string(value); }

void VgaDrawText(const std::string& text, int x, int y, uint8_t colour) {
  ScreenState& s = Screen();
  long long left = x;
  for (char c : text) {
    if (left >= VgaWidth) break;
    DrawGlyph(s, static_cast<uint8_t>(c), left, y, colour);
    left += CharAdvance;
  }
  ++s.changes;
}

void VgaPutPixel(int x, int y, uint8_t colour) {
  ScreenState& s = Screen();
  Plot(s, x, y, colour);
  ++s.changes;
}

void VgaHLine(int x1, int x2, int y, uint8_t colour) {
  if (x2 < x1) std::swap(x1, x2);
  ScreenState& s = Screen();
  Span(s, x1, x2, y, colour);
  ++s.changes;
}

// Bank switching is the only difference on a VGA card of the PC era; here there are no banks.
void VgaHLineFast(int x1, int x2, int y, uint8_t colour) { VgaHLine(x1, x2, y, colour); }

void VgaRectangle(int x, int y, int w, int h, uint8_t colour) {
  ScreenState& s = Screen();
  long long left = x;
  long long top = y;
  long long right = left + w;
  long long bottom = top + h;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  Span(s, left, right, top, colour);
  Span(s, left, right, bottom, colour);
  // A side is a run from the top row towards the row above the bottom side that stops short
  // of its last row (a run whose ends coincide covers one pixel), so the row just above the
  // bottom corners stay open: the boxes of the file dialog have always looked like this.
  const long long runLast = std::max(top, bottom - 2);
  for (long long row = top; row <= runLast; ++row) {
    Plot(s, left, row, colour);
    Plot(s, right, row, colour);
  }
  ++s.changes;
}

void VgaFillBox(int x, int y, int w, int h, uint8_t colour) {
  if (w < 0 || h < 0) return;
  ScreenState& s = Screen();
  const long long bottom = static_cast<long long>(y) + h;
  for (long long row = std::max<long long>(y, 0); row <= bottom && row < VgaHeight; ++row)
    Span(s, x, static_cast<long long>(x) + w, row, colour);
  ++s.changes;
}

void VgaSetPalette(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  ScreenState& s = Screen();
  s.palette[index] = {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                      static_cast<uint8_t>(blue & 63)};
  ++s.changes;
}
