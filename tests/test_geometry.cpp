// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/program_input.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/app_state.h"
#include "morph/pixel_rules.h"
#include "morph/real48.h"
#include "morph_fixture.h"

namespace {

using morph_test::MakePoint;

// Checks the line and box data computed for a control point, first for single points through
// PreparePointGeometry, then for the point table in App through PrepareGeometry. Each table case
// holds a point and all the values expected from it, with the reals rounded by StoreReal step by
// step, because they are compared exactly. The later tests begin with ResetApp, since App is
// shared, and follow what a nudge leaves in the table when the computation runs again.
struct GeometryCase {
  const char* what;
  ControlPoint in;
  int16_t endX, endY;  // after the nudge
  // slopeDiff is slope minus normalSlope, and intercept is the line's y at x = 0: the first case
  // has 50 - 1 * 100 = -50.
  Real slope, normalSlope, slopeDiff, intercept;
  int32_t minX, minY, maxX, maxY;
  // The box is the range of both ends widened by the radius: 100 to 101 with radius 20 gives 80 to
  // 121.
  int32_t boxLeft, boxTop, boxRight, boxBottom;
  // In the cases this is 1 where the start has the smaller x and 2 where the end has.
  uint8_t leftEnd;
};

class PrepareGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

// One point alone, without the program's tables.
TEST_P(PrepareGeometryTable, FillsTheSegmentData) {
  const GeometryCase& c = GetParam();
  // A copy, because the call writes the nudged end back into its argument.
  ControlPoint p = c.in;
  PointGeometry g;
  PreparePointGeometry(p, g);
  EXPECT_EQ(p.startX, c.in.startX) << c.what;
  EXPECT_EQ(p.startY, c.in.startY) << c.what;
  EXPECT_EQ(p.endX, c.endX) << c.what;
  EXPECT_EQ(p.endY, c.endY) << c.what;
  EXPECT_EQ(g.slope, c.slope) << c.what;
  EXPECT_EQ(g.normalSlope, c.normalSlope) << c.what;
  EXPECT_EQ(g.slopeDiff, c.slopeDiff) << c.what;
  EXPECT_EQ(g.intercept, c.intercept) << c.what;
  EXPECT_EQ(g.minX, c.minX) << c.what;
  EXPECT_EQ(g.minY, c.minY) << c.what;
  EXPECT_EQ(g.maxX, c.maxX) << c.what;
  EXPECT_EQ(g.maxY, c.maxY) << c.what;
  EXPECT_EQ(g.boxLeft, c.boxLeft) << c.what;
  EXPECT_EQ(g.boxTop, c.boxTop) << c.what;
  EXPECT_EQ(g.boxRight, c.boxRight) << c.what;
  EXPECT_EQ(g.boxBottom, c.boxBottom) << c.what;
  EXPECT_EQ(g.leftEnd, c.leftEnd) << c.what;
}

const Real Hundredth = StoreReal(-1.0L / 100);
// Uses the rounded Hundredth, so it must be defined after it.
const Real HundredthNormal = StoreReal(-1.0L / Hundredth);

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareGeometryTable,
    ::testing::Values(
        GeometryCase{"a point whose ends coincide moves right and down",
                     MakePoint(100, 50, 100, 50, 20), 101, 51, 1, -1, 2, -50,
                     100, 50, 101, 51, 80, 30, 121, 71, 1},
        GeometryCase{"a horizontal segment from right to left",
                     MakePoint(200, 80, 100, 80, 20), 100, 81, Hundredth, HundredthNormal,
                     StoreReal(Hundredth - HundredthNormal),
                     StoreReal(80 - Hundredth * 200), 100, 80, 200, 81, 80, 60, 220, 101, 2},
        GeometryCase{"a vertical segment upwards", MakePoint(10, 40, 10, 20, 5), 11, 20, -20,
                     StoreReal(-1.0L / -20), StoreReal(-20 - StoreReal(-1.0L / -20)), 240,
                     10, 20, 11, 40, 5, 15, 16, 45, 1},
        GeometryCase{"ends at the limits of a word do not wrap: 32768 is used, 32767 kept",
                     MakePoint(32767, -32768, 32767, -32768, 32767), 32767, -32767, 1, -1, 2,
                     StoreReal(-32768 - 1.0L * 32767), 32767, -32768, 32768, -32767,
                     32767 - 32767, -32768 - 32767, 32768 + 32767, -32767 + 32767, 1},
        GeometryCase{"a negative radius makes an empty box", MakePoint(0, 0, 4, 8, -3), 4, 8,
                     2, StoreReal(-0.5L), 2.5L, 0, 0, 0, 4, 8, 3, 3, 1, 5, 1}));

TEST(PrepareGeometry, TheComputationUsesTheNudgedEndEvenWhereTheTableCannotHoldIt) {
  morph_test::ResetApp();
  morph_test::SetPoints({MakePoint(32767, 32767, 32767, 32767, 100), MakePoint(3, 4, 3, 9, 5)});
  PrepareGeometry();
  // 32767 + 1 does not fit the table's 16 bits, so the geometry alone carries the moved end.
  EXPECT_EQ(App.geometry[1].endX, 32768);
  EXPECT_EQ(App.geometry[1].endY, 32768);
  EXPECT_EQ(App.points[1].endX, 32767) << "the table keeps the coincident ends";
  // Just the coordinate that coincides moves: x goes from 3 to 4 while y stays 9.
  EXPECT_EQ(App.geometry[2].endX, 4);
  EXPECT_EQ(App.geometry[2].endY, 9);
  PrepareGeometry();
  EXPECT_EQ(App.geometry[1].endX, 32768) << "and the next computation nudges them again";
}

TEST(PrepareGeometry, WithoutPointsChangesNothing) {
  morph_test::ResetApp();
  // Slot 1 holds a point that would be nudged, so a loop ignoring the count would show.
  App.points[1] = MakePoint(5, 5, 5, 5, 20);
  App.pointCount = 0;
  PrepareGeometry();
  EXPECT_EQ(App.points[1].endX, 5);
  EXPECT_EQ(App.points[1].endY, 5);
}

TEST(PrepareGeometry, NudgesOnlyWhileTheEndsStillCoincide) {
  morph_test::ResetApp();
  morph_test::SetPoints({MakePoint(100, 50, 100, 50, 20)});
  PrepareGeometry();
  // The ends now differ, so a second run must not go on to 102.
  PrepareGeometry();
  EXPECT_EQ(App.points[1].endX, 101);
  EXPECT_EQ(App.points[1].endY, 51);
  // Only x coincides again; y is still 51 from the first nudge and must stay there.
  App.points[1].endX = 100;  // the user moved it back
  PrepareGeometry();
  EXPECT_EQ(App.points[1].endX, 101);
  EXPECT_EQ(App.points[1].endY, 51);
}

}  // namespace
