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

struct Estimate {
  double normalSlope = 0, slope = 0, slopeDiff = 0, intercept = 0;
  double minX = 0, maxX = 0;
  int32_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  double radius = 0;
};

// Unit state, like the geometry it comes from: valid from PrepareWeightEstimates until the
// points change.
std::array<Estimate, MaxPoints + 1> Estimates;
// [point * 200 + n]
std::vector<double> Vx;
std::vector<double> Vy;
std::array<double, 200> Weights{};
// What the stored steps need, copied from the record, so that nothing outlives its caller's.
std::array<ControlPoint, MaxPoints + 1> Points;
std::array<PointGeometry, MaxPoints + 1> Geometry;
FalloffTable Falloff{};

// The error bounds below: a stored real is within 2^-40 of the extended value it was rounded
// from (relative), an extended operation within 2^-64, a double operation within 2^-53, and a
// store that flushes to 0 changes a value by less than 2^-127. Each bound takes the sum of
// those a step can collect, times 4 for the roundings of the bound itself, so 2^-38 stands
// for every relative error of one step together; Tiny covers the flushes.
constexpr double Step = 0x1p-38;
constexpr double Tiny = 0x1p-120;

// The end distance as the stored steps take it: the integer sum is exact in a double (both
// squares stay below 2^36), and so is its square root rounded once.
inline double EndDistance(int32_t x, int32_t y, int32_t ex, int32_t ey) {
  const double dx = static_cast<double>(int64_t{x} - ex);
  const double dy = static_cast<double>(int64_t{y} - ey);
  return std::sqrt(dx * dx + dy * dy);
}

// floor for 0 <= v < 2^51 (here v stays below 201) without a call: adding and taking away
// 1.5 * 2^52 rounds to the nearest integer, which is one too high when it lies above.
inline double Floor(double v) {
  constexpr double Magic = 0x1.8p52;
  const double nearest = (v + Magic) - Magic;
  return nearest > v ? nearest - 1 : nearest;
}

}  // namespace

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

// The distance d of the stored steps lies within ed of the estimate d. Each step carries the
// error of its inputs forward: k = y - p x, fx = (k - b) / q, fy = m fx + b, and the norm of
// (x - fx, y - fy) moves by no more than the norm of the change of its two parts. Where a
// comparison (minX >= fx, maxX <= fx, radius > d) or Trunc(d / radius * 200) could come out
// otherwise anywhere within the bounds, the stored steps decide.
int WeightIndex(int point, int32_t x, int32_t y) {
  const Estimate& e = Estimates[static_cast<size_t>(point)];
  if (!(e.radius > 0)) return -1;
  const double px = e.normalSlope * x;
  const double k = y - px;
  const double ek = (std::fabs(static_cast<double>(y)) + std::fabs(px)) * Step + Tiny;
  const double fx = (k - e.intercept) / e.slopeDiff;
  const double efx = (ek + (std::fabs(k) + std::fabs(e.intercept)) * Step) / std::fabs(e.slopeDiff) +
                     std::fabs(fx) * Step + Tiny;
  double d = 0;
  double ed = 0;
  if (e.minX >= fx + efx) {
    d = EndDistance(x, y, e.leftX, e.leftY);
    ed = d * Step + Tiny;
  } else if (!(e.minX < fx - efx)) {
    return ExactWeightIndex(point, x, y);
  } else if (e.maxX <= fx - efx) {
    d = EndDistance(x, y, e.rightX, e.rightY);
    ed = d * Step + Tiny;
  } else if (!(e.maxX > fx + efx)) {
    return ExactWeightIndex(point, x, y);
  } else {
    const double fy = e.slope * fx + e.intercept;
    const double efy = std::fabs(e.slope) * efx + (std::fabs(e.slope * fx) + std::fabs(e.intercept)) * Step + Tiny;
    const double ddx = x - fx;
    const double ddy = y - fy;
    d = std::sqrt(ddx * ddx + ddy * ddy);
    ed = efx + efy + (std::fabs(ddx) + std::fabs(ddy) + d) * Step + Tiny;
  }
  if (d - ed >= e.radius) return -1;
  if (!(d + ed < e.radius)) return ExactWeightIndex(point, x, y);
  const double v = d / e.radius * 200;
  const double ev = ed / e.radius * 200 + v * Step + Tiny;
  // d >= 0, so Trunc cannot go below 0 whatever the bound says.
  const double low = Floor(std::max(v - ev, 0.0));
  const double high = Floor(v + ev);
  if (low != high) return ExactWeightIndex(point, x, y);
  const int n = std::clamp(static_cast<int>(low), 0, 199);
  return Weights[static_cast<size_t>(n)] == 0 ? -1 : n;
}

double PointVx(int point, int n) { return Vx[static_cast<size_t>(point) * 200 + static_cast<size_t>(n)]; }
double PointVy(int point, int n) { return Vy[static_cast<size_t>(point) * 200 + static_cast<size_t>(n)]; }
double WeightOf(int n) { return Weights[static_cast<size_t>(n)]; }
