// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// An independent rounding to 40 significant bits through frexp and ldexp.
Real Reference(Real x) {
  if (x == 0) return 0;
  int exponent = 0;
  const Real fraction = std::frexp(x, &exponent);  // 0.5 <= |fraction| < 1
  const Real scaled = std::round(std::ldexp(fraction, 40));  // halves away from zero
  const Real rounded = std::ldexp(scaled, exponent - 40);
  // The limit is tested after rounding, so a value just under 2^-128 that rounds up to it is kept.
  // Nothing here saturates large values, so callers must stay within the range a stored real can
  // hold.
  return std::fabs(rounded) < 0x1p-128L ? 0.0L : rounded;
}

struct StoreCase {
  const char* what;
  Real in;
  Real out;
};

class StoreRealTable : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreRealTable, RoundsToFortyBits) {
  const StoreCase& c = GetParam();
  EXPECT_EQ(StoreReal(c.in), c.out) << c.what;
}

// Forty significant bits are the leading 1 and 39 bits after the point, hence 2^-39.
constexpr Real Ulp1 = 0x1p-39L;  // last kept bit of a value in [1, 2)

// The offsets of 2^-63 are the last bit of a long double with a 64-bit significand, so those two
// rows need a type at least that wide. 0x1.fffp-129 already fits in 40 bits and cannot round up,
// so it becomes 0, while 0x1.ffffffffffffp-129 has too many bits and carries to 2^-128.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRealTable,
    ::testing::Values(
        StoreCase{"exact value", 3.25L, 3.25L}, StoreCase{"zero", 0.0L, 0.0L},
        StoreCase{"half of the last bit goes up", 1 + Ulp1 / 2, 1 + Ulp1},
        StoreCase{"negative half goes away from zero", -(1 + Ulp1 / 2), -(1 + Ulp1)},
        StoreCase{"half on an odd bit goes up too", 1 + Ulp1 + Ulp1 / 2, 1 + 2 * Ulp1},
        StoreCase{"just below half goes down", 1 + Ulp1 / 2 - 0x1p-63L, 1.0L},
        StoreCase{"just above half goes up", 1 + Ulp1 / 2 + 0x1p-63L, 1 + Ulp1},
        StoreCase{"carry into the exponent", 2 - Ulp1 / 4, 2.0L},
        StoreCase{"negative carry", -(2 - Ulp1 / 4), -2.0L},
        StoreCase{"smallest real stays", 0x1p-128L, 0x1p-128L},
        StoreCase{"too small becomes 0", 0x1.fffp-129L, 0.0L},
        StoreCase{"too small negative becomes 0", -0x1p-140L, 0.0L},
        StoreCase{"rounds up into the smallest real", 0x1.ffffffffffffp-129L, 0x1p-128L},
        StoreCase{"too large saturates", 0x1p130L, 0x1.fffffffffep126L},
        StoreCase{"largest real stays", 0x1.fffffffffep126L, 0x1.fffffffffep126L}));

TEST(StoreReal, AgreesWithAnIndependentRoundingOverManyValues) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> magnitude(-60, 60);
  for (int i = 0; i < 20000; ++i) {
    // The fixed seed gives the same values on every run. Setting the top bit puts the significand
    // in [2^63, 2^64), which the scaling by 2^-63 turns into [1, 2). Scales between -60 and 60
    // keep clear of both range limits, so Reference needs no saturation.
    const uint64_t bits = random();
    // A random 64-bit significand at a random scale, both signs.
    Real x = std::ldexp(static_cast<Real>(bits | (uint64_t{1} << 63)), -63);
    x = std::ldexp(x, static_cast<int>(magnitude(random)));
    if (bits & 1) x = -x;
    ASSERT_EQ(StoreReal(x), Reference(x)) << static_cast<double>(x);
  }
}

TEST(StoreReal, IsIdempotent) {
  for (Real x : {0.1L, -1.0L / 3, 1e-30L, 123456.789L}) EXPECT_EQ(StoreReal(StoreReal(x)), StoreReal(x));
}

struct IntCase {
  Real in;
  int64_t round;
  int64_t trunc;
};

class IntegerConversions : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerConversions, RoundHalvesToEvenTruncTowardZero) {
  const IntCase& c = GetParam();
  EXPECT_EQ(RoundEven(c.in), c.round) << static_cast<double>(c.in);
  EXPECT_EQ(TruncInt(c.in), c.trunc) << static_cast<double>(c.in);
}

// Ties show the even rule: 2.5 gives 2 but 3.5 gives 4. Values beyond the integer range stop at
// 2^62 in size, with their sign kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerConversions,
    ::testing::Values(IntCase{2.5L, 2, 2}, IntCase{3.5L, 4, 3}, IntCase{-2.5L, -2, -2},
                      IntCase{-3.5L, -4, -3}, IntCase{0.5L, 0, 0}, IntCase{-0.5L, 0, 0},
                      IntCase{1.4999999L, 1, 1}, IntCase{2.9L, 3, 2}, IntCase{-2.9L, -3, -2},
                      IntCase{199.99999L, 200, 199}, IntCase{0.0L, 0, 0},
                      IntCase{1e30L, int64_t{1} << 62, int64_t{1} << 62},
                      IntCase{-1e30L, -(int64_t{1} << 62), -(int64_t{1} << 62)}));

TEST(IntegerConversions, NotANumberGivesZero) {
  EXPECT_EQ(RoundEven(NAN), 0);
  EXPECT_EQ(TruncInt(NAN), 0);
}

}  // namespace
