#pragma once
// The engine's 6-byte real: sign, 8-bit exponent, 40-bit significand with its hidden bit.
// Values are held as long double (64-bit significand on x86-64) after rounding to it, so every
// formula between two stored values is evaluated in extended precision and then stored.
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/app_state.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the engine needs the x87 extended format for its arithmetic");

namespace real48 {

constexpr int ExponentBias = 16383;
// Binary exponents of 1.f x 2^k that the format holds: about 2.9e-39 ... 1.7e38.
constexpr int MinExponent = -128;
constexpr int MaxExponent = 126;
constexpr int DroppedBits = 64 - 40;

}  // namespace real48

// Rounds to the 6-byte real: to nearest, halves away from zero; too small becomes 0.
// Too large (never reached by the engine's values) saturates at the largest real.
inline Real StoreReal(Real x) {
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

// Round: to the nearest integer, halves to the even neighbour. Trunc: toward zero.
// Both saturate far outside any coordinate (|x| >= 2^62), so no conversion can overflow;
// NaN gives 0.
inline int64_t RoundEven(Real x) {
  if (x > -real48::ConversionLimit && x < real48::ConversionLimit) {
    // Below 2^64 and above 2^63 the extended format steps by 1, so the addition rounds x
    // to an integer in the unit's default mode: to nearest, ties to even.
    constexpr Real Magic = 0x1.8p63L;
    return static_cast<int64_t>((x + Magic) - Magic);
  }
  if (x != x) return 0;
  return x > 0 ? int64_t{1} << 62 : -(int64_t{1} << 62);
}

inline int64_t TruncInt(Real x) {
  if (x > -real48::ConversionLimit && x < real48::ConversionLimit) return static_cast<int64_t>(x);
  if (x != x) return 0;
  return x > 0 ? int64_t{1} << 62 : -(int64_t{1} << 62);
}
