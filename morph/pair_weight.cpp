// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/pair_weight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "morph/morph_input.h"
#include "morph/real48.h"
#include "morph/pixel_rules.h"

namespace {

// What the stored steps need, copied from the record, so that nothing outlives its caller's.
std::array<ControlPoint, MaxPoints + 1> Points;
std::array<PointGeometry, MaxPoints + 1> Geometry;
FalloffTable Falloff{};
// Whether some weight of the table is 0, which the lanes must then look up one by one.
bool AnyZeroWeight = false;

}  // namespace

namespace pair_weight_detail {
// Entry 0 stays at its defaults, since points count from 1 here as in the record.
std::array<Estimate, MaxPoints + 1> Estimates;
std::vector<double> Pulls;
// Counted from 0 where Falloff is read from 1: Weights[n] is Falloff[n + 1], so the index
// WeightIndex returns fits here unshifted and Falloff[0] plays no part.
std::array<double, 200> Weights{};
std::array<double, 400> WeightPairs{};
}  // namespace pair_weight_detail

using namespace pair_weight_detail;

// Rewrites the state that the weight queries read, without a lock, so it has to finish before
// another thread asks for a weight. Resizing Pulls may move it, so a pointer from PointPulls does
// not outlive the next call.
void PrepareWeightEstimates(const MorphInput& in) {
  // Keeps every index below within the fixed arrays: a larger count uses the first MaxPoints
  // points, a negative one none.
  const int count = std::clamp(in.pointCount, 0, MaxPoints);
  std::copy(in.falloff, in.falloff + Falloff.size(), Falloff.begin());
  // With no points the record's pointers may still be null, so no offset is taken from them.
  if (count > 0) {
    std::copy(in.points + 1, in.points + count + 1, Points.begin() + 1);
    std::copy(in.geometry + 1, in.geometry + count + 1, Geometry.begin() + 1);
  }
  // 400 doubles a point, point 0's block left at zero. For point 2 and n = 3 the pair starts at (2
  // * 200 + 3) * 2 = 806: vx there, vy at 807.
  Pulls.assign(static_cast<size_t>(count + 1) * 400, 0.0);
  AnyZeroWeight = false;
  for (int n = 0; n < 200; ++n) {
    const double w = static_cast<double>(Falloff[static_cast<size_t>(n) + 1]);
    AnyZeroWeight = AnyZeroWeight || w == 0;
    Weights[static_cast<size_t>(n)] = w;
    WeightPairs[2 * static_cast<size_t>(n)] = w;
    WeightPairs[2 * static_cast<size_t>(n) + 1] = std::fabs(w);
  }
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
    // The ends are sorted by x once, so the estimate needs no test of leftEnd for each pixel. The
    // end comes from the geometry, not the point, because an end nudged past 32767 is kept in the
    // geometry alone.
    const bool startIsLeft = g.leftEnd == 1;
    e.leftX = startIsLeft ? p.startX : g.endX;
    e.leftY = startIsLeft ? p.startY : g.endY;
    e.rightX = startIsLeft ? g.endX : p.startX;
    e.rightY = startIsLeft ? g.endY : p.startY;
    e.radius = p.radius;
    // The nudged ends leave the slope finite and not 0, and slope + 1 / slope has a magnitude of
    // about 2 or more, so this does not divide by 0. A slope of 1 gives 1 - (-1) = 2 and an
    // inverse of 0.5.
    e.inverseSlopeDiff = 1.0 / e.slopeDiff;
    // Turns a distance into a table position: radius 50 gives 4, so a distance of 12.6 lands at
    // 50.4, index 50. Without a radius the 0 is a placeholder, as the queries return -1 before
    // they use it.
    e.indexScale = e.radius > 0 ? 200.0 / e.radius : 0.0;
    const Real dx = static_cast<Real>(g.endX - p.startX);
    const Real dy = static_cast<Real>(g.endY - p.startY);
    for (int n = 0; n < 200; ++n) {
      const Real w = Falloff[static_cast<size_t>(n) + 1];
      const size_t at = (static_cast<size_t>(i) * 200 + static_cast<size_t>(n)) * 2;
      // Rounded to the stored format first and widened after. Rounding the product straight to a
      // double would keep bits that the stored steps drop, and the sums would differ.
      Pulls[at] = static_cast<double>(StoreReal(dx * w));
      Pulls[at + 1] = static_cast<double>(StoreReal(dy * w));
    }
  }
}

// Settles what the estimates leave open. It repeats the steps of SegmentDistance and PointWeight
// but returns the index instead of the weight, with -1 both for a pixel out of reach and for a
// table entry of 0.
int ExactWeightIndex(int point, int32_t x, int32_t y) {
  const ControlPoint& p = Points[static_cast<size_t>(point)];
  const Real d = SegmentDistance(p, Geometry[static_cast<size_t>(point)], x, y);
  // A distance equal to the radius has no weight; written as a negation, the test turns a NaN away
  // too.
  if (!(p.radius > d)) return -1;
  // Divides before it multiplies, as PointWeight does: another order could round differently and
  // truncate to the neighbouring index.
  int64_t n = TruncInt(d / p.radius * 200);
  n = std::clamp<int64_t>(n, 0, 199);
  return Falloff[static_cast<size_t>(n) + 1] == 0 ? -1 : static_cast<int>(n);
}


#if defined(__x86_64__) && defined(__GNUC__)

// The target is set function by function, so the rest of the unit needs no AVX2 and may run on a
// processor without it. Whatever uses these helpers must therefore be reached through a HasAvx2
// check.
#define QV_LANES __attribute__((target("avx2"), always_inline)) inline
namespace {
// -0.0 has just the sign bit set, so this clears the sign and leaves the other bits.
QV_LANES __m256d Abs(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
QV_LANES __m256d Add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
QV_LANES __m256d Sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
QV_LANES __m256d Mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
QV_LANES __m256d Set(double v) { return _mm256_set1_pd(v); }
// As Floor above, lane by lane.
QV_LANES __m256d FloorLanes(__m256d u) {
  const __m256d magic = _mm256_set1_pd(0x1.8p52);
  const __m256d nearest = _mm256_sub_pd(_mm256_add_pd(u, magic), magic);
  // For 2.7 the nearest integer is 3, which lies above, so 1 is taken away; for 2.2 it is 2 and
  // stays.
  return _mm256_blendv_pd(nearest, _mm256_sub_pd(nearest, _mm256_set1_pd(1.0)), _mm256_cmp_pd(nearest, u, _CMP_GT_OQ));
}
}  // namespace
#undef QV_LANES

// What the lanes of one point along one row share, broadcast once for the row.
struct PointLanes {
  __m256d step, tiny, ys, absYs, normalSlope, b, absB, inverseSlopeDiff, absInverseSlopeDiff, fxStep;
  __m256d minX, maxX, slope, absSlope, radius, scale, allOnes;
  __m256d leftX, leftDy, rightX, rightDy;
};

__attribute__((target("avx2"), always_inline)) inline PointLanes LanesOf(const Estimate& e, int32_t y) {
  PointLanes l;
  l.step = Set(Step);
  l.tiny = Set(Tiny);
  l.ys = Set(static_cast<double>(y));
  l.absYs = Abs(l.ys);
  l.normalSlope = Set(e.normalSlope);
  l.b = Set(e.intercept);
  l.absB = Abs(l.b);
  l.inverseSlopeDiff = Set(e.inverseSlopeDiff);
  l.absInverseSlopeDiff = Set(std::fabs(e.inverseSlopeDiff));
  // The same widened step as efx in the scalar WeightIndex; the two must change together, or the
  // lanes and the tail of a row follow different bounds.
  l.fxStep = Set(Step + 0x1p-50);
  l.minX = Set(e.minX);
  l.maxX = Set(e.maxX);
  l.slope = Set(e.slope);
  l.absSlope = Set(std::fabs(e.slope));
  l.radius = Set(e.radius);
  l.scale = Set(e.indexScale);
  l.allOnes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  l.leftX = Set(static_cast<double>(e.leftX));
  l.leftDy = Set(static_cast<double>(int64_t{y} - e.leftY));
  l.rightX = Set(static_cast<double>(e.rightX));
  l.rightDy = Set(static_cast<double>(int64_t{y} - e.rightY));
  return l;
}

// As EndDistance above, lane by lane: x - ex is exact in a double, as the integer difference is.
__attribute__((target("avx2"), always_inline)) inline __m256d EndDistanceLanes(__m256d xs, __m256d ex, __m256d dy) {
  const __m256d dx = _mm256_sub_pd(xs, ex);
  return _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
}

// [bits] has lane i all ones where bit i is set.
alignas(16) constexpr int32_t LaneMasks[16][4] = {
    {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},   {0, 0, -1, 0},   {-1, 0, -1, 0},
    {0, -1, -1, 0}, {-1, -1, -1, 0}, {0, 0, 0, -1},   {-1, 0, 0, -1},   {0, -1, 0, -1},  {-1, -1, 0, -1},
    {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1}};

// WeightIndex lane by lane for the four source x in xs: the same double operations in the
// same order (no fused steps, as the target has no FMA), so every lane gives what the scalar
// estimate gives, and each branch of it becomes a mask.
__attribute__((target("avx2"), always_inline)) inline void WeightIndexAvx2(const PointLanes& l, __m256d xs, int n[4]) {
  const __m256d px = Mul(l.normalSlope, xs);
  const __m256d k = Sub(l.ys, px);
  const __m256d ek = Add(Mul(Add(l.absYs, Abs(px)), l.step), l.tiny);
  const __m256d fx = Mul(Sub(k, l.b), l.inverseSlopeDiff);
  const __m256d efx = Add(Add(Mul(Add(ek, Mul(Add(Abs(k), l.absB), l.step)), l.absInverseSlopeDiff), Mul(Abs(fx), l.fxStep)),
                          l.tiny);
  // With minX = 100, an fx of 99 is surely left, 120 surely not, and 100 itself lies within the
  // bound and is open. The ordered comparison is false for a NaN and the negated one below true,
  // so a NaN ends as open, as in the scalar chain.
  const __m256d left = _mm256_cmp_pd(l.minX, Add(fx, efx), _CMP_GE_OQ);
  const __m256d leftOpen = _mm256_andnot_pd(left, _mm256_cmp_pd(l.minX, Sub(fx, efx), _CMP_NLT_UQ));
  const __m256d notLeft = _mm256_andnot_pd(_mm256_or_pd(left, leftOpen), l.allOnes);
  // Tested under notLeft to keep the order of the scalar chain: the right end counts once the left
  // one is ruled out.
  const __m256d right = _mm256_and_pd(notLeft, _mm256_cmp_pd(l.maxX, Sub(fx, efx), _CMP_LE_OQ));
  const __m256d rightOpen =
      _mm256_and_pd(_mm256_andnot_pd(right, notLeft), _mm256_cmp_pd(l.maxX, Add(fx, efx), _CMP_NGT_UQ));
  const __m256d middle = _mm256_andnot_pd(_mm256_or_pd(right, rightOpen), notLeft);
  const __m256d dLeft = EndDistanceLanes(xs, l.leftX, l.leftDy);
  const __m256d dRight = EndDistanceLanes(xs, l.rightX, l.rightDy);
  const __m256d fy = Add(Mul(l.slope, fx), l.b);
  const __m256d efy = Add(Add(Mul(l.absSlope, efx), Mul(Add(Abs(Mul(l.slope, fx)), l.absB), l.step)), l.tiny);
  const __m256d ddx = Sub(xs, fx), ddy = Sub(l.ys, fy);
  const __m256d dMiddle = _mm256_sqrt_pd(Add(Mul(ddx, ddx), Mul(ddy, ddy)));
  const __m256d edMiddle = Add(Add(Add(efx, efy), Mul(Add(Add(Abs(ddx), Abs(ddy)), dMiddle), l.step)), l.tiny);
  // All three distances are computed and the masks pick one. A lane open at either end gets a
  // meaningless distance here, which does no harm because its result becomes -2.
  __m256d d = _mm256_blendv_pd(dRight, dLeft, left);
  d = _mm256_blendv_pd(d, dMiddle, middle);
  const __m256d edEnd = Add(Mul(d, l.step), l.tiny);
  const __m256d ed = _mm256_blendv_pd(edEnd, edMiddle, middle);
  const __m256d beyond = _mm256_cmp_pd(Sub(d, ed), l.radius, _CMP_GE_OQ);
  const __m256d radiusOpen = _mm256_cmp_pd(Add(d, ed), l.radius, _CMP_NLT_UQ);
  const __m256d v = Mul(d, l.scale);
  const __m256d ev = Add(Add(Mul(ed, l.scale), Mul(v, l.step)), l.tiny);
  // As std::max(v - ev, 0.0): the maximum's second operand is what a NaN leaves.
  const __m256d low = FloorLanes(_mm256_max_pd(_mm256_setzero_pd(), Sub(v, ev)));
  const __m256d high = FloorLanes(Add(v, ev));
  // At scale 4 a distance of 12.6 gives 50.4, and both floors are 50. A distance of 12.5 gives 50
  // exactly, so the floors are 49 and 50 and the lane stays open.
  const __m256d truncOpen = _mm256_cmp_pd(low, high, _CMP_NEQ_UQ);
  // A lane surely beyond the radius needs neither its radius nor its index settled. The open ends
  // are not excused by it, since there the distance itself is in doubt.
  const int open = _mm256_movemask_pd(_mm256_or_pd(_mm256_or_pd(leftOpen, rightOpen), _mm256_andnot_pd(beyond, _mm256_or_pd(radiusOpen, truncOpen))));
  const int out = _mm256_movemask_pd(beyond);
  if (!AnyZeroWeight) {
    // A lane neither open nor beyond has 0 <= low < 200, which the conversion keeps; the
    // others are replaced below whatever it gives them.
    const __m128i index = _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(low), _mm_setzero_si128()), _mm_set1_epi32(199));
    const __m128i outside = _mm_blendv_epi8(index, _mm_set1_epi32(-1), _mm_load_si128(reinterpret_cast<const __m128i*>(LaneMasks[out])));
    // The -2 is laid on last: a lane can have both bits set, and open must win over beyond.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(n),
                     _mm_blendv_epi8(outside, _mm_set1_epi32(-2), _mm_load_si128(reinterpret_cast<const __m128i*>(LaneMasks[open]))));
    return;
  }
  alignas(32) double lows[4];
  _mm256_store_pd(lows, low);
  for (int i = 0; i < 4; ++i) {
    if ((open >> i) & 1) {
      n[i] = -2;
    } else if ((out >> i) & 1) {
      n[i] = -1;
    } else {
      const int index = std::clamp(static_cast<int>(lows[i]), 0, 199);
      n[i] = Weights[static_cast<size_t>(index)] == 0 ? -1 : index;
    }
  }
}

// Four lanes at a time; a point without a radius has no weight anywhere.
__attribute__((target("avx2"))) static void WeightIndexRowAvx2(int point, int32_t x, int32_t step, int count,
                                                              int32_t y, int* n) {
  const Estimate& e = Estimates[static_cast<size_t>(point)];
  // The lanes do not test the radius themselves, so this stands in for the first check of
  // WeightIndex.
  if (!(e.radius > 0)) {
    for (int j = 0; j < count; ++j) n[j] = -1;
    return;
  }
  const PointLanes l = LanesOf(e, y);
  const double x0 = x, dxStep = step;
  // The arguments run from the highest lane down, so lane 0 holds x. With x = 10 and step = 2 the
  // lanes are 10, 12, 14, 16, and the next four lie 8 further on. These are whole numbers a double
  // holds exactly, so repeated adding does not drift.
  __m256d xs = _mm256_set_pd(x0 + 3.0 * dxStep, x0 + 2.0 * dxStep, x0 + dxStep, x0);
  const __m256d advance = Set(4.0 * dxStep);
  int j = 0;
  for (; j + 4 <= count; j += 4, xs = Add(xs, advance)) WeightIndexAvx2(l, xs, n + j);
  // The one to three pixels left over take the scalar path, which calls ExactWeightIndex itself.
  // With count = 10, n[0] to n[7] may hold -2, but n[8] and n[9] do not.
  for (; j < count; ++j) n[j] = WeightIndex(point, x + j * step, y);
}

namespace {
// Static: the processor does not change while the process runs.
bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
}  // namespace

__attribute__((target("avx2"))) static bool WeightIndexLanesAvx2(int point, int32_t x, int32_t step, int32_t y,
                                                                int n[4]) {
  WeightIndexRowAvx2(point, x, step, 4, y, n);
  return true;
}

bool HasAvx2Lanes() { return HasAvx2(); }

// The && keeps the AVX2 code from being entered on a processor without it, and n is then left
// untouched.
bool WeightIndexLanes(int point, int32_t x, int32_t step, int32_t y, int n[4]) {
  return HasAvx2() && WeightIndexLanesAvx2(point, x, step, y, n);
}

bool WeightIndexRow(int point, int32_t x, int32_t step, int count, int32_t y, int* n) {
  if (!HasAvx2()) return false;
  WeightIndexRowAvx2(point, x, step, count, y, n);
  return true;
}

#else

// Without the lanes each of these answers false and writes nothing, so a caller must be ready to
// take WeightIndex pixel by pixel.
bool HasAvx2Lanes() { return false; }
bool WeightIndexLanes(int, int32_t, int32_t, int32_t, int[4]) { return false; }
bool WeightIndexRow(int, int32_t, int32_t, int, int32_t, int*) { return false; }

#endif
