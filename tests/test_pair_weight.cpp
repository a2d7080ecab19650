// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/pair_weight.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "morph_fixture.h"

namespace {

using morph_test::MakePoint;

// Compares the estimate with the stored steps for every pixel of a point's box that lies in
// the window given, or for a random sample of it. The record is the point's alone.
void ExpectSameWeights(const ControlPoint& point, int samples, std::mt19937& random, const char* what) {
  const morph_test::PatternRecord record(4, 4, {point}, 3);
  PrepareWeightEstimates(record.in);
  const PointGeometry& g = record.geometry[1];
  const int64_t width = int64_t{g.boxRight} - g.boxLeft - 1, height = int64_t{g.boxBottom} - g.boxTop - 1;
  if (width <= 0 || height <= 0) return;
  for (int i = 0; i < samples; ++i) {
    const int32_t x = static_cast<int32_t>(g.boxLeft + 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(width)));
    const int32_t y = static_cast<int32_t>(g.boxTop + 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(height)));
    ASSERT_EQ(WeightIndex(1, x, y), ExactWeightIndex(1, x, y))
        << what << ": point (" << point.startX << ", " << point.startY << ") -> (" << point.endX << ", "
        << point.endY << ") radius " << point.radius << ", pixel (" << x << ", " << y << ")";
    // Four pixels from here in the lanes, one or two apart, as the sums of full and halved frames
    // ask them, where all four lie in the box.
    const int32_t step = 1 + i % 2;
    int lanes[4];
    if (int64_t{x} + 3 * step < g.boxRight && WeightIndexLanes(1, x, step, y, lanes)) {
      for (int j = 0; j < 4; ++j) {
        const int32_t lx = x + j * step;
        if (lanes[j] == -2) continue;
        ASSERT_EQ(lanes[j], ExactWeightIndex(1, lx, y))
            << what << " in the lanes: point (" << point.startX << ", " << point.startY << ") -> (" << point.endX
            << ", " << point.endY << ") radius " << point.radius << ", pixel (" << lx << ", " << y << ")";
      }
    }
  }
}

// Distances that are whole numbers (Pythagorean ends) land exactly on the steps of the falloff
// table, where only the stored steps can tell; so do pixels on the segment and at the radius.
TEST(PairWeight, WholeDistancesAndTheRadiusItself) {
  std::mt19937 random(7);
  struct Case {
    int sx, sy, ex, ey, radius;
  } cases[] = {
      {100, 100, 100, 100, 200},   // coincident ends: nudged, then every distance from a corner
      {0, 0, 300, 0, 200},         // horizontal: nudged to a slope of 1/300
      {50, 50, 50, 250, 25},       // vertical
      {10, 10, 13, 14, 5},         // 3-4-5 with a radius of 5
      {0, 0, 40, 30, 100},         // 3-4-5 scaled
      {-32768, -32768, 32767, 32767, 32767},
      {32767, 0, 32767, 0, 32767}, // nudged past the word
      {5, 5, 6, 6, 1},
  };
  for (const Case& c : cases) {
    const ControlPoint p = MakePoint(c.sx, c.sy, c.ex, c.ey, c.radius);
    ExpectSameWeights(p, 20000, random, "case");
    // Every pixel along a line through the start, where distances run through whole numbers.
    const morph_test::PatternRecord record(4, 4, {p}, 3);
    PrepareWeightEstimates(record.in);
    const PointGeometry& g = record.geometry[1];
    for (int32_t x = std::max(g.boxLeft + 1, c.sx - 400); x < std::min(g.boxRight, c.sx + 400); ++x) {
      const int32_t y = c.sy;
      if (!(g.boxTop < y && y < g.boxBottom)) continue;
      ASSERT_EQ(WeightIndex(1, x, y), ExactWeightIndex(1, x, y)) << "row through the start, x " << x;
      int lanes[4];
      if (x + 3 < g.boxRight && WeightIndexLanes(1, x, 1, y, lanes)) {
        for (int j = 0; j < 4; ++j) {
          if (lanes[j] == -2) continue;
          ASSERT_EQ(lanes[j], ExactWeightIndex(1, x + j, y)) << "lanes along the start's row, x " << x + j;
        }
      }
    }
    // The whole of that row in one call, its last pixels beyond the fours included.
    const int32_t first = std::max(g.boxLeft + 1, c.sx - 401), last = std::min(g.boxRight - 1, c.sx + 401);
    if (g.boxTop < c.sy && c.sy < g.boxBottom && first <= last) {
      std::vector<int> row(static_cast<size_t>(last - first + 1));
      if (WeightIndexRow(1, first, 1, static_cast<int>(row.size()), c.sy, row.data())) {
        for (int32_t x = first; x <= last; ++x) {
          const int n = row[static_cast<size_t>(x - first)];
          if (n == -2) continue;
          ASSERT_EQ(n, ExactWeightIndex(1, x, c.sy)) << "the start's row in one call, x " << x;
        }
      }
    }
  }
}

// Random points over the whole word range, radii from tiny to the largest, negative and 0.
TEST(PairWeight, RandomPointsOverTheWholeWordRange) {
  std::mt19937 random(20261225);
  auto pick = [&](int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); };
  for (int i = 0; i < 400; ++i) {
    const int span = i % 4 == 0 ? 32767 : i % 4 == 1 ? 2000 : 300;
    const int sx = pick(-span, span), sy = pick(-span, span);
    const int reach = pick(0, 3) == 0 ? 0 : pick(1, span);
    const int ex = std::clamp(sx + pick(-reach, reach), -32768, 32767);
    const int ey = std::clamp(sy + pick(-reach, reach), -32768, 32767);
    const int radius = i % 10 == 0 ? pick(-50, 0) : i % 10 == 1 ? 32767 : pick(1, 600);
    ExpectSameWeights(MakePoint(sx, sy, ex, ey, radius), 2000, random, "random");
  }
}

}  // namespace
