// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/pixel_sums.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

#include "morph/estimate.h"
#include "morph/morph_input.h"
#include "morph/pair_weight.h"
#include "morph/real48.h"

namespace {

constexpr double Step = 0x1p-38;  // as in the weight estimate: one step's relative errors, times 4
constexpr double Tiny = 0x1p-100;

}  // namespace

long double ExactWeightSum(const MorphInput& in, int32_t x, int32_t y) {
  Real w = 0;
  for (int i = 1; i <= in.pointCount && i <= MaxPoints; ++i) {
    const PointGeometry& g = in.geometry[i];
    if (!(g.boxLeft < x && x < g.boxRight && g.boxTop < y && y < g.boxBottom)) continue;
    const int n = WeightIndex(i, x, y);
    if (n >= 0) w = StoreReal(w + in.falloff[n + 1]);
  }
  return static_cast<long double>(w);
}

// W and the sums in doubles, in any order. W of the stored steps lies within eW of the double
// sum: each of the m stores of its chain moves it by at most 2^-40 of a partial sum, and no
// partial sum exceeds the sum of |w|. Where W > 0.005 is settled, 1 / W estimated lies within
// eW / (W - eW) + 2^-38 of the stored 1 / W (relative); the displacements then carry that error
// on top of their own (see EstimateErrorBound), twice over for safety.
void BuildRowSums(const MorphInput& in, int row, PixelSum* out, SumsScratch& s) {
  const int width = std::max(in.frameWidth, 0);
  const size_t w = static_cast<size_t>(width);
  s.columns.assign(w, SumsColumn{});
  SumsColumn* columns = s.columns.data();
  const __m128d sign = _mm_set1_pd(-0.0);
  const int scale = in.sourceScale;
  const int32_t y = scale * row;
  for (int i = 1; i <= in.pointCount && i <= MaxPoints; ++i) {
    const PointGeometry& g = in.geometry[i];
    if (!(g.boxTop < y && y < g.boxBottom)) continue;
    int first = 0, last = -1;
    BoxColumns(g.boxLeft, g.boxRight, scale, width, first, last);
    if (first > last) continue;
    // The point's weights along the row first, four columns at once where the processor can.
    const int count = last - first + 1;
    s.weightIndex.resize(static_cast<size_t>(count));
    int* lanes = s.weightIndex.data();
    if (!WeightIndexRow(i, scale * first, scale, count, y, lanes)) {
      for (int j = 0; j < count; ++j) lanes[j] = WeightIndex(i, scale * (first + j), y);
    }
    const double* pulls = PointPulls(i);
    SumsColumn* column = columns + (first - 1);
    for (int j = 0; j < count; ++j, ++column) {
      const int n = lanes[j] == -2 ? ExactWeightIndex(i, scale * (first + j), y) : lanes[j];
      if (n < 0) continue;
      // vx and vy, W and |W|, |vx| and |vy|: each pair in its own order, as one at a time.
      const __m128d v = _mm_loadu_pd(pulls + 2 * n);
      _mm_storeu_pd(&column->sumVx, _mm_add_pd(_mm_loadu_pd(&column->sumVx), v));
      _mm_storeu_pd(&column->weight, _mm_add_pd(_mm_loadu_pd(&column->weight), _mm_loadu_pd(WeightPair(n))));
      _mm_storeu_pd(&column->magnitudeX, _mm_add_pd(_mm_loadu_pd(&column->magnitudeX), _mm_andnot_pd(sign, v)));
      ++column->terms;
    }
  }
  for (size_t c = 0; c < w; ++c) {
    PixelSum& p = out[c];
    p = PixelSum{};
    const SumsColumn& sum = columns[c];
    if (sum.terms == 0) continue;
    const double m = sum.terms;
    // The magnitude bounds the chain's errors; summed apart, |vx| and |vy| stay within
    // rounding of their sum along it, far inside the bound's factor of 8.
    const double magnitude = sum.magnitudeX + sum.magnitudeY;
    const double eW = (m + 1) * sum.weightMagnitude * Step + Tiny;
    double relative = 0;
    double f = 1;
    if (sum.weight - eW > 0.005) {
      f = 1 / sum.weight;
      relative = eW / (sum.weight - eW) + Step;
    } else if (!(sum.weight + eW <= 0.005)) {
      // Too close to the threshold to tell: W by the stored steps.
      const Real exact = ExactWeightSum(in, scale * (static_cast<int32_t>(c) + 1), y);
      if (exact > 0.005L) f = static_cast<double>(StoreReal(1.0L / exact));
    }
    // Normalised here once for all frames: F * (S * f) differs from (F * S) * f by one more
    // double rounding, far inside the bound.
    p.sumVx = sum.sumVx * f;
    p.sumVy = sum.sumVy * f;
    const double bound = EstimateErrorBound(m, f * magnitude) + 2 * relative * f * magnitude;
    // |F| <= 1, so sums within 2^30 keep every estimate where adding and taking away
    // 1.5 * 2^52 rounds it to an integer, and the integer within 32 bits.
    const bool representable = std::fabs(p.sumVx) < 0x1p30 && std::fabs(p.sumVy) < 0x1p30;
    p.limit = representable ? 0.5 - bound : -1.0;
    p.reached = true;
  }
}
