// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pixel's weight for one point, found in doubles wherever a proven bound settles it and by
// the stored steps only where it does not; the same result as PointWeight(SegmentDistance(...)).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "morph/engine_types.h"

struct MorphInput;

// Per point what the estimate needs, and each point's stored vx and vy for every weight, from
// the record's points, geometry and falloff table (kept here, so the record may go). Valid
// for those points until the next call.
void PrepareWeightEstimates(const MorphInput& in);
// The same as WeightIndex below, by the stored steps alone.
int ExactWeightIndex(int point, int32_t x, int32_t y);

// WeightIndex, PointVx, PointVy and WeightOf are inline: the sums ask them for every pixel and
// point. What they read is the unit's state from PrepareWeightEstimates.

namespace pair_weight_detail {

struct Estimate {
  double normalSlope = 0, slope = 0, slopeDiff = 0, intercept = 0;
  double minX = 0, maxX = 0;
  int32_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  double radius = 0;
  // 1 / slopeDiff and 200 / radius, each rounded once: a product with one costs one double
  // rounding more than the division it stands for, which the bounds' factor of 4 takes in
  // (see fx below), and saves a division for every pixel and point.
  double inverseSlopeDiff = 0;
  double indexScale = 0;
};

// Unit state, like the geometry it comes from: valid from PrepareWeightEstimates until the
// points change.
extern std::array<Estimate, MaxPoints + 1> Estimates;
// [2 * (point * 200 + n)] vx, and vy beside it, so that both load as one pair.
extern std::vector<double> Pulls;
extern std::array<double, 200> Weights;
// [2 * n] Weights[n], [2 * n + 1] its magnitude: the pair the sums add.
extern std::array<double, 400> WeightPairs;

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

}  // namespace pair_weight_detail

// n such that the weight of point i at source position (x, y) is falloff[n + 1], or -1 when
// the weight is 0. The caller has checked that (x, y) lies strictly inside the point's box.
// The distance d of the stored steps lies within ed of the estimate d. Each step carries the
// error of its inputs forward: k = y - p x, fx = (k - b) / q, fy = m fx + b, and the norm of
// (x - fx, y - fy) moves by no more than the norm of the change of its two parts. Where a
// comparison (minX >= fx, maxX <= fx, radius > d) or Trunc(d / radius * 200) could come out
// otherwise anywhere within the bounds, the stored steps decide.
[[gnu::always_inline]] inline int WeightIndex(int point, int32_t x, int32_t y) {
  using namespace pair_weight_detail;
  const Estimate& e = Estimates[static_cast<size_t>(point)];
  if (!(e.radius > 0)) return -1;
  const double px = e.normalSlope * x;
  const double k = y - px;
  const double ek = (std::fabs(static_cast<double>(y)) + std::fabs(px)) * Step + Tiny;
  // The product with the rounded inverse adds two roundings of 2^-53 to those of the
  // division, so the relative part of efx takes one more Step's worth of 2^-50.
  const double fx = (k - e.intercept) * e.inverseSlopeDiff;
  const double efx = (ek + (std::fabs(k) + std::fabs(e.intercept)) * Step) * std::fabs(e.inverseSlopeDiff) +
                     std::fabs(fx) * (Step + 0x1p-50) + Tiny;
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
  // d * (200 / radius) takes two roundings, as d / radius * 200 did.
  const double v = d * e.indexScale;
  const double ev = ed * e.indexScale + v * Step + Tiny;
  // d >= 0, so Trunc cannot go below 0 whatever the bound says.
  const double low = Floor(std::max(v - ev, 0.0));
  const double high = Floor(v + ev);
  if (low != high) return ExactWeightIndex(point, x, y);
  const int n = std::clamp(static_cast<int>(low), 0, 199);
  return Weights[static_cast<size_t>(n)] == 0 ? -1 : n;
}

// Whether the processor has the AVX2 lanes (false in builds for other processors).
bool HasAvx2Lanes();
// WeightIndex of the four pixels (x + j * step, y), j = 0 ... 3, all strictly inside the point's
// box, at once where the processor has AVX2; -2 where only ExactWeightIndex can tell. False,
// with nothing written, where it has not (and in builds for other processors).
bool WeightIndexLanes(int point, int32_t x, int32_t step, int32_t y, int n[4]);
// The same for the count pixels (x + j * step, y), j = 0 ... count - 1, four by four in one
// call, so that a row of the sums does not call once for every four pixels.
bool WeightIndexRow(int point, int32_t x, int32_t step, int count, int32_t y, int* n);

// StoreReal(dx * falloff[n + 1]) and StoreReal(dy * falloff[n + 1]) of point i, as doubles.
// PointPulls(i) points at point i's pairs: [2 * n] its vx, [2 * n + 1] its vy.
inline const double* PointPulls(int point) {
  return pair_weight_detail::Pulls.data() + static_cast<size_t>(point) * 400;
}
inline double PointVx(int point, int n) { return PointPulls(point)[2 * n]; }
inline double PointVy(int point, int n) { return PointPulls(point)[2 * n + 1]; }
// falloff[n + 1] as a double (stored reals fit a double exactly).
inline double WeightOf(int n) { return pair_weight_detail::Weights[static_cast<size_t>(n)]; }
// WeightOf(n) and its magnitude side by side.
inline const double* WeightPair(int n) { return pair_weight_detail::WeightPairs.data() + 2 * n; }
