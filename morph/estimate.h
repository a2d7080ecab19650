// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small pieces the estimates in doubles share: error bounds, certain rounding, box columns.
#include <algorithm>
#include <cmath>
#include <cstdint>

// How far a displacement estimated in doubles, f * sum(F[i] * v[i]), can lie from the one the
// stored steps give: each of the m + 1 stores of a sum's chain (and of its normalisation)
// changes it by at most 2^-40 of a value no larger than f * sum |v[i]| (0 <= F[i] <= 1), each
// extended operation by 2^-64, each double operation by 2^-53; a store that flushes to 0
// changes it by less than 2^-127. The bound is about eight times that.
inline double EstimateErrorBound(double terms, double scaledMagnitude) {
  return (terms + 2) * scaledMagnitude * 0x1p-37 + 1e-30;
}

// The integer Round gives for a value known to lie within bound of estimate; false when that
// interval touches a half, so that only the exact steps can tell.
inline bool CertainRound(double estimate, double bound, int64_t& rounded) {
  if (!(std::fabs(estimate) < 0x1p51)) return false;
  // Above 2^52 doubles step by 1, so the addition rounds to an integer, halves to even.
  constexpr double Magic = 0x1.8p52;
  const double nearest = (estimate + Magic) - Magic;
  if (!(std::fabs(estimate - nearest) < 0.5 - bound)) return false;
  rounded = static_cast<int64_t>(nearest);
  return true;
}

inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The columns col of a frame row whose source x = scale * col lies strictly inside a box:
// scale * col > boxLeft and scale * col < boxRight.
inline void BoxColumns(int32_t boxLeft, int32_t boxRight, int scale, int width, int& first, int& last) {
  first = static_cast<int>(std::max<int64_t>(FloorDiv(boxLeft, scale) + 1, 1));
  last = static_cast<int>(std::min<int64_t>(FloorDiv(int64_t{boxRight} - 1, scale), width));
}
