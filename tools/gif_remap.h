// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A frame's pixels turned into indices of a palette, with the error spread to the neighbours.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/gif_palette.h"

// The exact nearest palette colour of any colour, found among a few candidates: the colour
// cube is cut into cells, and each cell lists only the entries that can be nearest to some
// colour in it. Read-only once made, so one serves every thread.
class NearestColour {
 public:
  explicit NearestColour(const GifPalette& palette);
  int Find(int red, int green, int blue) const;

 private:
  GifPalette palette_;
  std::vector<uint32_t> cellStart_;  // per cell, into candidates_; one more at the end
  std::vector<uint8_t> candidates_;
};

// Writes width * height indices for rows of red, green, blue (from the top), dithered: a
// cross-fade's soft gradients would break into bands otherwise. The result depends on the
// frame alone, so that frames can be mapped on any thread in any order.
void RemapDithered(const uint8_t* rgb, int width, int height, const NearestColour& nearest, const GifPalette& palette,
                   uint8_t* indices);
