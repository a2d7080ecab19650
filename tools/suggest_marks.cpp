// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_marks.h"

#include <algorithm>
#include <cstdlib>

#include "platform/screen/font.h"
#include "tools/png_export.h"

namespace {

// Draws two pictures next to each other into one RGB buffer, marks the control points over them
// and hands the buffer to the PNG writer. DrawMarks settles the scale and the buffer size before
// anything is drawn, since each helper ends in Put, which drops pixels outside that size. The
// helpers can therefore run over an edge without checks of their own, as a cross or a number near
// the border does.
struct Colour {
  uint8_t r, g, b;
};

// Bright and far apart, so that neighbouring pairs can be told apart on any picture.
constexpr Colour Palette[] = {{255, 60, 60},  {60, 220, 60},  {80, 140, 255}, {255, 220, 0},
                              {255, 80, 255}, {0, 230, 230},  {255, 150, 40}, {255, 255, 255}};
constexpr Colour Outline{0, 0, 0};

void Put(MarksPicture& m, int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= m.width || y >= m.height) return;
  uint8_t* p = &m.rgb[(static_cast<size_t>(y) * m.width + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

// Bresenham's line for any direction, both ends included; dy is held negative so that one error
// term serves both axes. From 0,0 to 3,1 it sets 0,0, then 1,0, then 2,1, then 3,1.
void Line(MarksPicture& m, int x0, int y0, int x1, int y1, Colour c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Put(m, x0, y0, c);
    if (x0 == x1 && y0 == y1) return;
    // Taken once before either step, so that both tests see the same error and one round can move
    // diagonally.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

void Cross(MarksPicture& m, int x, int y, Colour c) {
  for (int d = -3; d <= 3; ++d) {
    Put(m, x + d, y, c);
    Put(m, x, y + d, c);
  }
}

// The number in the small console font, outlined in black so that it reads on any picture.
void Number(MarksPicture& m, int x, int y, int n, Colour c) {
  const std::string digits = std::to_string(n);
  // The first pass outlines all the digits and the second colours them; in a single pass the
  // outline of each digit would blacken the edge of the one before it.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < digits.size(); ++i) {
      const uint8_t* glyph = SmallGlyph(static_cast<uint8_t>(digits[i]));
      for (int row = 0; row < SmallGlyphRows; ++row) {
        for (int bit = 0; bit < GlyphWidth; ++bit) {
          // The top bit of a glyph row is its leftmost pixel.
          if (!(glyph[row] & (0x80 >> bit))) continue;
          // Digits advance by one pixel less than the glyph width, which sets them closer
          // together.
          const int px = x + static_cast<int>(i) * (GlyphWidth - 1) + bit, py = y + row;
          if (pass == 1) {
            Put(m, px, py, c);
            continue;
          }
          for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) Put(m, px + ox, py + oy, Outline);
        }
      }
    }
  }
}

void CopyPicture(MarksPicture& m, const Picture& p, int left) {
  for (int y = 0; y < p.height * m.scale; ++y) {
    for (int x = 0; x < p.width * m.scale; ++x) {
      // The integer division repeats source pixels: at scale 2, columns 6 and 7 both read source
      // column 3.
      const uint8_t* from = &p.rgb[(static_cast<size_t>(y / m.scale) * p.width + x / m.scale) * 3];
      Put(m, left + x, y, {from[0], from[1], from[2]});
    }
  }
}

}  // namespace

MarksPicture DrawMarks(const Picture& start, const Picture& end, const std::vector<ControlPoint>& points) {
  MarksPicture m;
  m.scale = start.width <= 400 ? 2 : 1;
  m.width = 2 * start.width * m.scale;
  m.height = start.height * m.scale;
  m.rgb.assign(static_cast<size_t>(m.width) * m.height * 3, 0);
  CopyPicture(m, start, 0);
  CopyPicture(m, end, start.width * m.scale);
  const int s = m.scale, half = start.width * m.scale;
  // Aims at the middle of an enlarged pixel: at scale 2, pixel 10 covers 20 and 21 and gives 21;
  // at scale 1 it gives 10.
  auto at = [s](int v) { return v * s + s / 2; };
  for (const ControlPoint& p : points) {
    // The index is worked out from the element's address, so p must stay a reference into points.
    // It matches the colour chosen in the loop below; the ninth point starts the palette again.
    const Colour c = Palette[(&p - points.data()) % std::size(Palette)];
    Line(m, at(p.startX), at(p.startY), half + at(p.endX), at(p.endY), c);
  }
  // A second loop, so that no line drawn for a later point runs over an earlier number.
  for (size_t i = 0; i < points.size(); ++i) {
    const ControlPoint& p = points[i];
    const Colour c = Palette[i % std::size(Palette)];
    Cross(m, at(p.startX), at(p.startY), c);
    Cross(m, half + at(p.endX), at(p.endY), c);
    // The cross reaches 3 pixels from its centre; with this offset the number's outline starts 3
    // to the right and 1 below, just clear of the arms.
    Number(m, at(p.startX) + 4, at(p.startY) + 2, static_cast<int>(i + 1), c);
    Number(m, half + at(p.endX) + 4, at(p.endY) + 2, static_cast<int>(i + 1), c);
  }
  return m;
}

bool WriteMarks(const std::string& target, const Picture& start, const Picture& end,
                const std::vector<ControlPoint>& points, std::string& error) {
  const MarksPicture m = DrawMarks(start, end, points);
  return WriteRgbPng(target, m.width, m.height, m.rgb.data(), error);
}
