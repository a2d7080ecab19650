// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A frame's pixels turned into indices of a palette, with the error spread to the neighbours.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "tools/gif_palette.h"

// The exact nearest palette colour of any colour, found among a few candidates: the colour
// cube is cut into cells, and each cell lists only the entries that can be nearest to some
// colour in it. Read-only once made, so one serves every thread.
class NearestColour {
 public:
  // Runs part(0) ... part(count - 1), each once, on whatever threads it likes.
  using PartRunner = std::function<void(int count, const std::function<void(int)>& part)>;
  // Making the cells takes tens of ms for one palette: runParts may spread them over threads.
  // Cubes are halved down to smallestCube levels (4, 8 ... 32): 8 makes the table in a quarter
  // of the time, for searches about half as fast again.
  explicit NearestColour(const GifPalette& palette, const PartRunner& runParts = nullptr, int smallestCube = 4);
  int Find(int red, int green, int blue) const;

 private:
  struct Part {
    std::vector<uint8_t> candidates;
    std::vector<int> scratch;
  };
  void MakePart(int part, Part& made);
  void Refine(const int low[3], int size, const std::vector<uint8_t>& candidates, Part& made);
  void Fill(const int low[3], int size, const std::vector<uint8_t>& candidates, Part& made);

  // A cell in 8 bytes, so that a pixel's search reads one cache line: up to 6 candidates in
  // place, more in candidates_ from where.
  struct Cell {
    uint16_t count = 0;
    uint8_t here[6] = {};
  };
  const uint8_t* CandidatesOf(const Cell& cell) const {
    if (cell.count <= sizeof cell.here) return cell.here;
    uint32_t where = 0;
    static_assert(sizeof where <= sizeof cell.here);
    std::memcpy(&where, cell.here, sizeof where);
    return candidates_.data() + where;
  }

  GifPalette palette_;
  int smallestCube_;
  std::vector<Cell> cells_;
  std::vector<uint8_t> candidates_;
};

// Writes width * height indices for rows of red, green, blue (from the top), dithered: a
// cross-fade's soft gradients would break into bands otherwise. The result depends on the
// frame alone, so that frames can be mapped on any thread in any order.
void RemapDithered(const uint8_t* rgb, int width, int height, const NearestColour& nearest, const GifPalette& palette,
                   uint8_t* indices);
