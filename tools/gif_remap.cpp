// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_remap.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

// Cells of 4 levels a channel, 262144 of them: few enough candidates that a pixel compares
// three or four colours, not 255.
constexpr int CellBits = 2;
// The cells are found from cubes of 32 levels down, each half as wide as its parent and
// testing only its parent's candidates: whatever can be nearest in a part can be in the whole.
constexpr int TopSize = 32;

// Of the error a pixel leaves, the part passed on, in 16ths. Less than all of it keeps the
// pattern calmer, which both compresses better and stays closer to each pixel, while the
// gradients still do not band.
constexpr int DitherSixteenths = 10;

int Square(int v) { return v * v; }

size_t CellOf(int red, int green, int blue) {
  constexpr int Bits = 8 - CellBits;
  return static_cast<size_t>(red >> CellBits) << (2 * Bits) | static_cast<size_t>(green >> CellBits) << Bits |
         static_cast<size_t>(blue >> CellBits);
}

// The entries of from that can be nearest to some colour of the cube at low, size levels wide.
void Keep(const GifPalette& palette, const int low[3], int size, const std::vector<uint8_t>& from,
          std::vector<int>& least, std::vector<uint8_t>& kept) {
  kept.clear();
  int bound = INT_MAX;  // no colour of the cube is farther than this from its nearest entry
  least.resize(from.size());
  // The least and the greatest squared distance from level c to the levels low ... low + size - 1.
  auto span = [size](int c, int low, int& sumLeast, int& sumMost) {
    const int below = low - c, above = c - (low + size - 1);  // at most one is positive
    sumLeast += Square(std::max(below, 0) + std::max(above, 0));
    sumMost += Square(std::max(-below, -above));
  };
  for (size_t i = 0; i < from.size(); ++i) {
    const uint8_t* c = &palette.rgb[3 * static_cast<size_t>(from[i])];
    int sumLeast = 0, sumMost = 0;
    span(c[0], low[0], sumLeast, sumMost);
    span(c[1], low[1], sumLeast, sumMost);
    span(c[2], low[2], sumLeast, sumMost);
    least[i] = sumLeast;
    bound = std::min(bound, sumMost);
  }
  for (size_t i = 0; i < from.size(); ++i)
    if (least[i] <= bound) kept.push_back(from[i]);
}

}  // namespace

void NearestColour::Fill(const int low[3], int size, const std::vector<uint8_t>& candidates, Part& made) {
  const uint16_t count = static_cast<uint16_t>(candidates.size());
  Cell cell;
  cell.count = count;
  if (candidates.size() <= sizeof cell.here) {
    // The free places repeat the first, so that a search can always look at all six.
    std::fill(std::begin(cell.here), std::end(cell.here), candidates.empty() ? 0 : candidates[0]);
    std::copy(candidates.begin(), candidates.end(), cell.here);
  } else {
    const uint32_t where = static_cast<uint32_t>(made.candidates.size());  // within the part, for now
    std::memcpy(cell.here, &where, sizeof where);
    made.candidates.insert(made.candidates.end(), candidates.begin(), candidates.end());
  }
  constexpr int Width = 1 << CellBits;
  for (int r = low[0]; r < low[0] + size; r += Width)
    for (int g = low[1]; g < low[1] + size; g += Width)
      for (int b = low[2]; b < low[2] + size; b += Width) cells_[CellOf(r, g, b)] = cell;
}

void NearestColour::Refine(const int low[3], int size, const std::vector<uint8_t>& candidates, Part& made) {
  const int half = size / 2;
  std::vector<uint8_t> kept;
  for (int part = 0; part < 8; ++part) {
    const int partLow[3] = {low[0] + (part >> 2 & 1) * half, low[1] + (part >> 1 & 1) * half, low[2] + (part & 1) * half};
    Keep(palette_, partLow, half, candidates, made.scratch, kept);
    // Far from the palette's colours a cube's list hardly shrinks as it is halved, and a
    // long list in a cube of 8 is far from them too: such cubes are seldom reached (where
    // dithering overshoots), and cutting them down to the last cell cost more than the
    // searches there (the table took half the time, the mapping no longer).
    if (half <= smallestCube_ || kept.size() * 8 >= candidates.size() * 7 || (half == 8 && kept.size() > 32)) {
      Fill(partLow, half, kept, made);
    } else {
      Refine(partLow, half, kept, made);
    }
  }
}

void NearestColour::MakePart(int part, Part& made) {
  constexpr int PerChannel = 256 / TopSize;
  const int low[3] = {part / (PerChannel * PerChannel) * TopSize, part / PerChannel % PerChannel * TopSize,
                      part % PerChannel * TopSize};
  std::vector<uint8_t> all(static_cast<size_t>(palette_.count)), kept;
  for (size_t p = 0; p < all.size(); ++p) all[p] = static_cast<uint8_t>(p);
  Keep(palette_, low, TopSize, all, made.scratch, kept);
  Refine(low, TopSize, kept, made);
  std::vector<int>().swap(made.scratch);
}

NearestColour::NearestColour(const GifPalette& palette, const PartRunner& runParts, int smallestCube)
    : palette_(palette), smallestCube_(std::clamp(smallestCube, 1 << CellBits, TopSize)) {
  constexpr size_t Cells = size_t{1} << (3 * (8 - CellBits));
  constexpr int Parts = (256 / TopSize) * (256 / TopSize) * (256 / TopSize);
  cells_.resize(Cells);
  std::vector<Part> parts(Parts);
  const std::function<void(int)> make = [&](int part) { MakePart(part, parts[static_cast<size_t>(part)]); };
  if (runParts) {
    runParts(Parts, make);
  } else {
    for (int part = 0; part < Parts; ++part) make(part);
  }
  // One list for all: each cell's start moves by the lists of the parts before its own.
  std::vector<uint32_t> offset(Parts);
  size_t total = 0;
  for (size_t part = 0; part < parts.size(); ++part) {
    offset[part] = static_cast<uint32_t>(total);
    total += parts[part].candidates.size();
  }
  candidates_.reserve(total);
  for (const Part& part : parts) candidates_.insert(candidates_.end(), part.candidates.begin(), part.candidates.end());
  constexpr int Shift = 8 - CellBits;  // bits of a cell's index a channel
  constexpr size_t Mask = (size_t{1} << Shift) - 1;
  constexpr size_t PerChannel = 256 / TopSize;
  for (size_t cell = 0; cell < Cells; ++cell) {
    const size_t r = (cell >> (2 * Shift)) << CellBits, g = (cell >> Shift & Mask) << CellBits,
                 b = (cell & Mask) << CellBits;
    Cell& c = cells_[cell];
    if (c.count <= sizeof c.here) continue;
    uint32_t where = 0;
    std::memcpy(&where, c.here, sizeof where);
    where += offset[(r / TopSize * PerChannel + g / TopSize) * PerChannel + b / TopSize];
    std::memcpy(c.here, &where, sizeof where);
  }
}

int NearestColour::Find(int red, int green, int blue) const {
  const Cell& cell = cells_[CellOf(red, green, blue)];
  // Distance and index in one number: the least is the nearest, the lower index on a tie,
  // found without a branch that the noise of dithering would make unpredictable.
  auto distance = [&](uint8_t p) {
    const uint8_t* c = &palette_.rgb[3 * static_cast<size_t>(p)];
    return (Square(red - c[0]) + Square(green - c[1]) + Square(blue - c[2])) << 8 | p;
  };
  int best = INT_MAX;
  if (cell.count <= sizeof cell.here) {
    for (const uint8_t p : cell.here) best = std::min(best, distance(p));
  } else {
    const uint8_t* candidate = CandidatesOf(cell);
    for (int i = 0; i < cell.count; ++i) best = std::min(best, distance(candidate[i]));
  }
  return best & 0xff;
}

namespace {

// The row being dithered: where it is, and the errors it carries down.
struct DitherRow {
  int row = 0;
  std::vector<int> here, below;  // per pixel and channel, a pixel of margin on either side
  const uint8_t* source = nullptr;
  uint8_t* out = nullptr;
  int* error = nullptr;
  int* next = nullptr;
  ptrdiff_t step = 3;  // to the next pixel, in ints and in bytes
};

void StartRow(DitherRow& band, const uint8_t* rgb, uint8_t* indices, size_t width) {
  const bool rightward = band.row % 2 == 0;
  band.step = rightward ? 3 : -3;
  std::fill(band.below.begin(), band.below.end(), 0);
  const size_t first = rightward ? 0 : width - 1;
  band.source = rgb + (static_cast<size_t>(band.row) * width + first) * 3;
  band.out = indices + static_cast<size_t>(band.row) * width + first;
  band.error = band.here.data() + (first + 1) * 3;
  band.next = band.below.data() + (first + 1) * 3;
}

inline void DitherPixel(DitherRow& band, const NearestColour& nearest, const GifPalette& palette) {
  const int r = std::clamp(band.source[0] + ((band.error[0] + 128) >> 8), 0, 255);
  const int g = std::clamp(band.source[1] + ((band.error[1] + 128) >> 8), 0, 255);
  const int b = std::clamp(band.source[2] + ((band.error[2] + 128) >> 8), 0, 255);
  const int index = nearest.Find(r, g, b);
  *band.out = static_cast<uint8_t>(index);
  const uint8_t* chosen = &palette.rgb[3 * static_cast<size_t>(index)];
  const int left[3] = {(r - chosen[0]) * DitherSixteenths, (g - chosen[1]) * DitherSixteenths,
                       (b - chosen[2]) * DitherSixteenths};
  const ptrdiff_t step = band.step;
  for (int c = 0; c < 3; ++c) {
    band.error[step + c] += left[c] * 7;
    band.next[-step + c] += left[c] * 3;
    band.next[c] += left[c] * 5;
    band.next[step + c] += left[c];
  }
  band.source += step;
  band.out += step / 3;
  band.error += step;
  band.next += step;
}

}  // namespace

void RemapDithered(const uint8_t* rgb, int width, int height, const NearestColour& nearest, const GifPalette& palette,
                   uint8_t* indices) {
  // Floyd and Steinberg's weights (in 16ths of the error, itself in 16ths of a level, so
  // the rows hold 256ths), row after row in alternating directions so that the error does
  // not drift one way.
  const size_t w = static_cast<size_t>(width);
  DitherRow band;
  band.here.assign((w + 2) * 3, 0);
  band.below.assign((w + 2) * 3, 0);
  for (band.row = 0; band.row < height; ++band.row) {
    StartRow(band, rgb, indices, w);
    for (int n = 0; n < width; ++n) DitherPixel(band, nearest, palette);
    std::swap(band.here, band.below);
  }
}
