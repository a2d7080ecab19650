// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's 6-byte real: sign, 8-bit exponent, 40-bit significand with its hidden bit.
// Values are held as long double (64-bit significand on x86-64) after rounding to it, so every
// formula between two stored values is evaluated in extended precision and then stored.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "morph/engine_types.h"

#ifndef __EMSCRIPTEN__
static_assert(std::numeric_limits<long double>::digits == 64,
              "the engine needs the x87 extended format for its arithmetic");
#endif

namespace real48 {

constexpr int ExponentBias = 16383;
// Binary exponents of 1.f x 2^k that the format holds: about 2.9e-39 ... 1.7e38.
constexpr int MinExponent = -128;
constexpr int MaxExponent = 126;
constexpr int DroppedBits = 64 - 40;

}  // namespace real48

#ifdef __EMSCRIPTEN__
#include "morph/real48_wasm.h"
#else
// Rounds to the 6-byte real: to nearest, halves away from zero; too small becomes 0.
// Too large (never reached by the engine's values) saturates at the largest real.
// This is the rounding done on the extended value's own bits.
inline Real StoreRealExact(Real x) {
  uint64_t mantissa;
  uint16_t signExponent;
  std::memcpy(&mantissa, &x, 8);
  std::memcpy(&signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  int exponent = signExponent & 0x7fff;
  if (exponent == 0x7fff) return x;  // infinity or NaN stays what it is
  if (exponent == 0 || mantissa == 0) return 0.0L;
  // The significand is a magnitude, so adding half of the last kept bit rounds halves away
  // from zero.
  uint64_t rounded = mantissa + (uint64_t{1} << (real48::DroppedBits - 1));
  if (rounded < mantissa) {
    rounded = uint64_t{1} << 63;
    ++exponent;
  }
  rounded &= ~((uint64_t{1} << real48::DroppedBits) - 1);
  const int binaryExponent = exponent - real48::ExponentBias;
  if (binaryExponent < real48::MinExponent) return 0.0L;
  if (binaryExponent > real48::MaxExponent) {
    rounded = ~((uint64_t{1} << real48::DroppedBits) - 1);
    exponent = real48::MaxExponent + real48::ExponentBias;
  }
  const uint16_t outSignExponent =
      static_cast<uint16_t>((signExponent & 0x8000) | static_cast<uint16_t>(exponent));
  Real result = 0.0L;
  std::memcpy(&result, &rounded, 8);
  std::memcpy(reinterpret_cast<char*>(&result) + 8, &outSignExponent, 2);
  return result;
}

namespace real48 {
constexpr Real ConversionLimit = 0x1p62L;
}

// The same rounding, mostly through a double, which the unit hands over without the stall of
// reading an extended value's bytes back. Rounding to the double's 53 bits first cannot move
// the value across a midpoint between two reals (midpoints have 41 bits, so doubles hold them
// and the rounding is monotonic); only a double that lands exactly on a midpoint, or outside
// the range where nothing else can happen, takes the rounding on the extended bits.
inline Real StoreReal(Real x) {
  const double near = static_cast<double>(x);
  uint64_t bits;
  std::memcpy(&bits, &near, 8);
  constexpr int Dropped = 52 - 39;  // of the double's 52 stored bits the real keeps 39
  constexpr uint64_t Half = uint64_t{1} << (Dropped - 1);
  constexpr uint64_t Low = (uint64_t{1} << Dropped) - 1;
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  if ((bits & Low) == Half || exponent < real48::MinExponent || exponent > real48::MaxExponent - 1)
    return StoreRealExact(x);
  // A carry out of the significand raises the exponent, as the real's rounding does.
  bits = (bits + Half) & ~Low;
  double rounded;
  std::memcpy(&rounded, &bits, 8);
  return rounded;
}

// Round: to the nearest integer, halves to the even neighbour. Trunc: toward zero.
// Both saturate far outside any coordinate (|x| >= 2^62), so no conversion can overflow;
// NaN gives 0.
// llrint rounds in the unit's mode, to nearest with ties to even, without the slow switch of
// the control word that a truncating conversion of an extended value takes.
inline int64_t RoundEven(Real x) {
  if (x > -real48::ConversionLimit && x < real48::ConversionLimit) return std::llrint(x);
  if (x != x) return 0;
  return x > 0 ? int64_t{1} << 62 : -(int64_t{1} << 62);
}

inline int64_t TruncInt(Real x) {
  if (x > -real48::ConversionLimit && x < real48::ConversionLimit) {
    int64_t n = std::llrint(x);
    if (x >= 0 && static_cast<Real>(n) > x) --n;
    if (x < 0 && static_cast<Real>(n) < x) ++n;
    return n;
  }
  if (x != x) return 0;
  return x > 0 ? int64_t{1} << 62 : -(int64_t{1} << 62);
}
#endif  // __EMSCRIPTEN__
