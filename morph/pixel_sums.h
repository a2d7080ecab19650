// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a pixel takes from the points, kept for a whole sequence in a fixed 32 bytes: the sums
// of the points' vx and vy normalised by W, and how far displacements estimated from them can lie from
// those of the stored steps. Valid when every point has the same progress at every t.
#include <cstdint>
#include <vector>

// No default values: the sequence's 9.8 MB of them are left unwritten until BuildRowSums sets
// every field of a row, on the thread that builds it, so that each page is faulted there.
struct PixelSum {
  // Side by side, so that both load as one pair. The sums of vx and vy times 1 / W (estimated or stored), or the sums alone when W <= 0.005.
  double sumVx;
  double sumVy;
  // 0.5 minus the bound: an estimate whose distance to the nearest integer stays below it
  // rounds as the stored steps do. At most 0 where the estimate can never tell.
  double limit;
  bool reached;  // some point has a weight here
};

struct MorphInput;

// What BuildRowSums adds up for one column, each pair side by side so that it adds as one.
struct SumsColumn {
  double sumVx, sumVy;
  double weight, weightMagnitude;
  double magnitudeX, magnitudeY;  // the sums of |vx| and of |vy|
  uint32_t terms;
};

// What BuildRowSums works in; one per thread.
struct SumsScratch {
  std::vector<SumsColumn> columns;
  std::vector<int> weightIndex;  // of one point along the row
};

// The sums of frame row `row` (from 1), frameWidth of them, for the record's points; needs
// their geometry and PrepareWeightEstimates of the same record.
void BuildRowSums(const MorphInput& in, int row, PixelSum* out, SumsScratch& scratch);
// W of the pixel at source position (x, y) by the stored steps, in point order.
long double ExactWeightSum(const MorphInput& in, int32_t x, int32_t y);
