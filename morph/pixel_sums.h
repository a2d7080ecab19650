// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a pixel takes from the points, kept for a whole sequence in a fixed 32 bytes: the sums
// of the points' vx and vy, 1 / W, and how far displacements estimated from them can lie from
// those of the stored steps. Valid when every point has the same progress at every t.
#include <cstdint>
#include <vector>

struct PixelSum {
  double sumVx = 0;
  double sumVy = 0;
  double scale = 0;  // 1 / W (estimated or stored), or 0 when the sums are not normalised
  double bound = 0;  // 0: no point reaches the pixel
};

// What BuildRowSums works in; one per thread.
struct SumsScratch {
  std::vector<double> sumVx, sumVy, weight, weightMagnitude, magnitude;
  std::vector<uint32_t> terms;
};

// The sums of frame row `row` (from 1), frameWidth of them, for the current points; needs
// PrepareGeometry and PrepareWeightEstimates.
void BuildRowSums(int row, PixelSum* out, SumsScratch& scratch);
// W of the pixel at source position (x, y) by the stored steps, in point order.
long double ExactWeightSum(int32_t x, int32_t y);
