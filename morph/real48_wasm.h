// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 6-byte real's rounding and the integer conversions for X87Real, the wasm build's Real:
// the same results as the x87 path of real48.h, computed on the exact value (frexp and ldexp
// of a long double are exact, and so is rounding its significand to 40 bits).
#include <cmath>
#include <cstdint>

#include "morph/real_wasm.h"

namespace real48 {
constexpr X87Real ConversionLimit = 0x1p62L;
}

// Rounds to the 6-byte real: to nearest, halves away from zero; too small becomes 0.
// Too large (never reached by the engine's values) saturates at the largest real.
inline X87Real StoreRealExact(X87Real real) {
  const long double x = real.Exact();
  if (!std::isfinite(x)) return real;
  if (x == 0) return X87Real();
  int exponent = 0;
  const long double significand = std::frexp(x, &exponent);  // 0.5 <= |s| < 1: x = 1.f * 2^(exponent - 1)
  // std::round takes halves away from zero, as adding half of the last kept bit does.
  const long double rounded = std::ldexp(std::round(std::ldexp(significand, 40)), exponent - 40);
  int roundedExponent = 0;
  (void)std::frexp(rounded, &roundedExponent);
  const int binaryExponent = roundedExponent - 1;
  if (binaryExponent < real48::MinExponent) return X87Real();
  if (binaryExponent > real48::MaxExponent) {
    const long double largest = std::ldexp(0x1p40L - 1, real48::MaxExponent - 39);
    return X87Real::Raw(x < 0 ? -largest : largest);
  }
  return X87Real::Raw(rounded);
}

// Natively a double estimate avoids reading the extended value's bytes; here the exact value
// is at hand, and the estimate would only be the same rounding once more.
inline X87Real StoreReal(X87Real x) { return StoreRealExact(x); }

// Round: to the nearest integer, halves to the even neighbour. Trunc: toward zero.
// Both saturate far outside any coordinate (|x| >= 2^62); NaN gives 0.
inline int64_t RoundEven(X87Real real) {
  const long double x = real.Exact();
  if (x > -0x1p62L && x < 0x1p62L) return static_cast<int64_t>(std::nearbyint(x));
  if (x != x) return 0;
  return x > 0 ? int64_t{1} << 62 : -(int64_t{1} << 62);
}

inline int64_t TruncInt(X87Real real) {
  const long double x = real.Exact();
  if (x > -0x1p62L && x < 0x1p62L) return static_cast<int64_t>(x);
  if (x != x) return 0;
  return x > 0 ? int64_t{1} << 62 : -(int64_t{1} << 62);
}
