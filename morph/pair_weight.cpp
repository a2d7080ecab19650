// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/pair_weight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "morph/morph_input.h"
#include "morph/real48.h"
#include "morph/pixel_rules.h"

namespace {

// What the stored steps need, copied from the record, so that nothing outlives its caller's.
std::array<ControlPoint, MaxPoints + 1> Points;
std::array<PointGeometry, MaxPoints + 1> Geometry;
FalloffTable Falloff{};

}  // namespace

namespace pair_weight_detail {
std::array<Estimate, MaxPoints + 1> Estimates;
std::vector<double> Vx;
std::vector<double> Vy;
std::array<double, 200> Weights{};
}  // namespace pair_weight_detail

using namespace pair_weight_detail;

void PrepareWeightEstimates(const MorphInput& in) {
  const int count = std::clamp(in.pointCount, 0, MaxPoints);
  std::copy(in.falloff, in.falloff + Falloff.size(), Falloff.begin());
  if (count > 0) {
    std::copy(in.points + 1, in.points + count + 1, Points.begin() + 1);
    std::copy(in.geometry + 1, in.geometry + count + 1, Geometry.begin() + 1);
  }
  Vx.assign(static_cast<size_t>(count + 1) * 200, 0.0);
  Vy.assign(static_cast<size_t>(count + 1) * 200, 0.0);
  for (int n = 0; n < 200; ++n) Weights[static_cast<size_t>(n)] = static_cast<double>(Falloff[static_cast<size_t>(n) + 1]);
  for (int i = 1; i <= count; ++i) {
    const ControlPoint& p = Points[static_cast<size_t>(i)];
    const PointGeometry& g = Geometry[static_cast<size_t>(i)];
    Estimate& e = Estimates[static_cast<size_t>(i)];
    e.normalSlope = static_cast<double>(g.normalSlope);
    e.slope = static_cast<double>(g.slope);
    e.slopeDiff = static_cast<double>(g.slopeDiff);
    e.intercept = static_cast<double>(g.intercept);
    e.minX = g.minX;
    e.maxX = g.maxX;
    const bool startIsLeft = g.leftEnd == 1;
    e.leftX = startIsLeft ? p.startX : g.endX;
    e.leftY = startIsLeft ? p.startY : g.endY;
    e.rightX = startIsLeft ? g.endX : p.startX;
    e.rightY = startIsLeft ? g.endY : p.startY;
    e.radius = p.radius;
    e.inverseSlopeDiff = 1.0 / e.slopeDiff;
    e.indexScale = e.radius > 0 ? 200.0 / e.radius : 0.0;
    const Real dx = static_cast<Real>(g.endX - p.startX);
    const Real dy = static_cast<Real>(g.endY - p.startY);
    for (int n = 0; n < 200; ++n) {
      const Real w = Falloff[static_cast<size_t>(n) + 1];
      const size_t at = static_cast<size_t>(i) * 200 + static_cast<size_t>(n);
      Vx[at] = static_cast<double>(StoreReal(dx * w));
      Vy[at] = static_cast<double>(StoreReal(dy * w));
    }
  }
}

int ExactWeightIndex(int point, int32_t x, int32_t y) {
  const ControlPoint& p = Points[static_cast<size_t>(point)];
  const Real d = SegmentDistance(p, Geometry[static_cast<size_t>(point)], x, y);
  if (!(p.radius > d)) return -1;
  int64_t n = TruncInt(d / p.radius * 200);
  n = std::clamp<int64_t>(n, 0, 199);
  return Falloff[static_cast<size_t>(n) + 1] == 0 ? -1 : static_cast<int>(n);
}

