// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_remap.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int CellBits = 3;  // cells of 8 levels a channel, 32768 of them
constexpr int CellsPerChannel = 256 >> CellBits;

// Of the error a pixel leaves, the part passed on, in 16ths. Less than all of it keeps the
// pattern calmer, which both compresses better and stays closer to each pixel, while the
// gradients still do not band.
constexpr int DitherSixteenths = 10;

int Square(int v) { return v * v; }

// The least and the greatest squared distance from c to a level in [low, high].
void Span(int c, int low, int high, int& least, int& most) {
  least = c < low ? Square(low - c) : c > high ? Square(c - high) : 0;
  most = std::max(Square(c - low), Square(c - high));
}

}  // namespace

NearestColour::NearestColour(const GifPalette& palette) : palette_(palette) {
  constexpr int Cells = CellsPerChannel * CellsPerChannel * CellsPerChannel;
  const size_t count = static_cast<size_t>(palette.count);
  // Per channel, level of cell and entry: the least and the greatest squared distance.
  std::vector<int> least(3 * CellsPerChannel * count), most(3 * CellsPerChannel * count);
  for (size_t c = 0; c < 3; ++c)
    for (int level = 0; level < CellsPerChannel; ++level)
      for (size_t p = 0; p < count; ++p) {
        const size_t at = (c * CellsPerChannel + static_cast<size_t>(level)) * count + p;
        Span(palette.rgb[3 * p + c], level << CellBits, ((level + 1) << CellBits) - 1, least[at], most[at]);
      }
  cellStart_.reserve(Cells + 1);
  std::vector<int> cellLeast(count);
  for (int cell = 0; cell < Cells; ++cell) {
    const size_t rows[3] = {static_cast<size_t>(cell >> (2 * (8 - CellBits))) * count,
                            (CellsPerChannel + static_cast<size_t>((cell >> (8 - CellBits)) & (CellsPerChannel - 1))) * count,
                            (2 * CellsPerChannel + static_cast<size_t>(cell & (CellsPerChannel - 1))) * count};
    int bound = INT_MAX;  // no colour of the cell is farther than this from its nearest entry
    for (size_t p = 0; p < count; ++p) {
      cellLeast[p] = least[rows[0] + p] + least[rows[1] + p] + least[rows[2] + p];
      bound = std::min(bound, most[rows[0] + p] + most[rows[1] + p] + most[rows[2] + p]);
    }
    cellStart_.push_back(static_cast<uint32_t>(candidates_.size()));
    for (size_t p = 0; p < count; ++p)
      if (cellLeast[p] <= bound) candidates_.push_back(static_cast<uint8_t>(p));
  }
  cellStart_.push_back(static_cast<uint32_t>(candidates_.size()));
}

int NearestColour::Find(int red, int green, int blue) const {
  const size_t cell = static_cast<size_t>(red >> CellBits) << (2 * (8 - CellBits)) |
                      static_cast<size_t>(green >> CellBits) << (8 - CellBits) | static_cast<size_t>(blue >> CellBits);
  int best = 0, bestDistance = INT_MAX;
  for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
    const int p = candidates_[i];
    const uint8_t* c = &palette_.rgb[static_cast<size_t>(3 * p)];
    const int d = Square(red - c[0]) + Square(green - c[1]) + Square(blue - c[2]);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

void RemapDithered(const uint8_t* rgb, int width, int height, const NearestColour& nearest, const GifPalette& palette,
                   uint8_t* indices) {
  // Floyd and Steinberg's weights (in 16ths of the error, itself in 16ths of a level, so
  // the rows hold 256ths), row after row in alternating directions so that the error does
  // not drift one way; a pixel of margin on either side.
  const size_t w = static_cast<size_t>(width);
  std::vector<int> here((w + 2) * 3, 0), below((w + 2) * 3, 0);
  for (int y = 0; y < height; ++y) {
    const bool rightward = y % 2 == 0;
    const int step = rightward ? 1 : -1;
    std::fill(below.begin(), below.end(), 0);
    for (int n = 0; n < width; ++n) {
      const int x = rightward ? n : width - 1 - n;
      const size_t pixel = static_cast<size_t>(y) * w + static_cast<size_t>(x);
      const size_t at = static_cast<size_t>(x + 1) * 3;
      const size_t ahead = static_cast<size_t>(x + 1 + step) * 3;
      const size_t behind = static_cast<size_t>(x + 1 - step) * 3;
      int wanted[3];
      for (size_t c = 0; c < 3; ++c) wanted[c] = std::clamp(rgb[3 * pixel + c] + ((here[at + c] + 128) >> 8), 0, 255);
      const int index = nearest.Find(wanted[0], wanted[1], wanted[2]);
      indices[pixel] = static_cast<uint8_t>(index);
      for (size_t c = 0; c < 3; ++c) {
        const int error = (wanted[c] - palette.rgb[3 * static_cast<size_t>(index) + c]) * DitherSixteenths;
        here[ahead + c] += error * 7;
        below[behind + c] += error * 3;
        below[at + c] += error * 5;
        below[ahead + c] += error;
      }
    }
    std::swap(here, below);
  }
}
