// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/pixel_sums.h"

#include <algorithm>
#include <cmath>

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
  s.sumVx.assign(w, 0.0);
  s.sumVy.assign(w, 0.0);
  s.weight.assign(w, 0.0);
  s.weightMagnitude.assign(w, 0.0);
  s.magnitude.assign(w, 0.0);
  s.terms.assign(w, 0);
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
    for (int j = 0, col = first; j < count; ++j, ++col) {
      const int n = lanes[j] == -2 ? ExactWeightIndex(i, scale * col, y) : lanes[j];
      if (n < 0) continue;
      const size_t c = static_cast<size_t>(col) - 1;
      const double vx = PointVx(i, n), vy = PointVy(i, n), wt = WeightOf(n);
      s.sumVx[c] += vx;
      s.sumVy[c] += vy;
      s.weight[c] += wt;
      s.weightMagnitude[c] += std::fabs(wt);
      s.magnitude[c] += std::fabs(vx) + std::fabs(vy);
      ++s.terms[c];
    }
  }
  for (size_t c = 0; c < w; ++c) {
    PixelSum& p = out[c];
    p = PixelSum{};
    if (s.terms[c] == 0) continue;
    const double m = s.terms[c];
    const double eW = (m + 1) * s.weightMagnitude[c] * Step + Tiny;
    double relative = 0;
    double f = 1;
    if (s.weight[c] - eW > 0.005) {
      f = 1 / s.weight[c];
      relative = eW / (s.weight[c] - eW) + Step;
    } else if (!(s.weight[c] + eW <= 0.005)) {
      // Too close to the threshold to tell: W by the stored steps.
      const Real exact = ExactWeightSum(in, scale * (static_cast<int32_t>(c) + 1), y);
      if (exact > 0.005L) f = static_cast<double>(StoreReal(1.0L / exact));
    }
    // Normalised here once for all frames: F * (S * f) differs from (F * S) * f by one more
    // double rounding, far inside the bound.
    p.sumVx = s.sumVx[c] * f;
    p.sumVy = s.sumVy[c] * f;
    const double bound = EstimateErrorBound(m, f * s.magnitude[c]) + 2 * relative * f * s.magnitude[c];
    // |F| <= 1, so sums within 2^30 keep every estimate where adding and taking away
    // 1.5 * 2^52 rounds it to an integer, and the integer within 32 bits.
    const bool representable = std::fabs(p.sumVx) < 0x1p30 && std::fabs(p.sumVy) < 0x1p30;
    p.limit = representable ? 0.5 - bound : -1.0;
    p.reached = true;
  }
}
