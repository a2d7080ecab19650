// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/point_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"

namespace {

// Checks how a click finds a control point and what the edit command then does with it, first
// through PickPoint alone, then on a headless screen, then in the whole program. The first two
// parts share the global App: a test fills its points and settings, runs the function and reads
// App back. The command tests first hand StartScreen a script of clicks and keys, then load an
// image pair and set points, and only then run the command that consumes the script. Screen and
// image positions differ by the offsets given further down, so most expected numbers are a click
// minus 29 rows and, in the end image, minus 320 columns.
struct Spot {
  int16_t startX;
  int16_t startY;
  int16_t endX = 0;
  int16_t endY = 0;
};

struct PickCase {
  const char* what;
  std::vector<Spot> points;
  int clickX;
  int clickY;
  // One-based number of the point that should be found, or 0 when none is near enough.
  int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's text as the
// parameter, not its raw bytes.
void PrintTo(const PickCase& c, std::ostream* out) { *out << c.what; }

class PickPointTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickPointTest, FindsTheNearestStartPositionWithinFifteenPixels) {
  const PickCase& c = GetParam();
  // App is global, so it is reset here to keep points of an earlier case from being found.
  App = AppState{};
  App.pointCount = static_cast<uint16_t>(c.points.size());
  for (size_t i = 0; i < c.points.size(); ++i) {
    // Points are numbered from 1, which leaves 0 free to mean that nothing was picked.
    ControlPoint& p = App.points[i + 1];
    p.startX = c.points[i].startX;
    p.startY = c.points[i].startY;
    p.endX = c.points[i].endX;
    p.endY = c.points[i].endY;
  }
  EXPECT_EQ(PickPoint(c.clickX, c.clickY), c.expected) << c.what;
}

// In the tie case the offsets (3,4) and (0,5) are both 5 long and (4,4) is 5.66, so points 1 and 3
// tie and 1 wins. In the wrapping cases 32767 + 32760 = 65527 would become -9 in 16 bits, and
// -32768 - 32760 = -65528 would become 8 on both axes, 11.3 in all; either would pass as a hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickPointTest,
    ::testing::Values(
        PickCase{"10 beats 12", {{112, 50}, {90, 50}}, 100, 50, 2},
        PickCase{"10 beats 12, whichever comes first", {{90, 50}, {112, 50}}, 100, 50, 1},
        PickCase{"Euclidean, not the larger axis: (6,8) is 10, (0,11) is 11", {{100, 111}, {106, 108}},
                 100, 100, 2},
        PickCase{"exactly 15 on one axis is too far", {{115, 100}}, 100, 100, 0},
        PickCase{"14 on one axis is near enough", {{114, 100}}, 100, 100, 1},
        PickCase{"(11,11) is 15.56 although both axes are below 15", {{111, 111}}, 100, 100, 0},
        PickCase{"(10,11) is 14.87", {{110, 111}}, 100, 100, 1},
        PickCase{"equal distances: the lower number", {{103, 104}, {96, 104}, {100, 95}}, 100, 100, 1},
        PickCase{"the click itself", {{40, 40}, {100, 100}}, 100, 100, 2},
        PickCase{"end positions are never searched", {{10, 10, 100, 100}}, 100, 100, 0},
        PickCase{"no points", {}, 100, 100, 0},
        // A difference beyond 16 bits wraps to a small number when taken in 16 bits.
        PickCase{"far from a file: 32767 - (-32760) must not wrap", {{32767, 0}}, -32760, 0, 0},
        PickCase{"far from a file: -32768 against 32760", {{-32768, -32768}}, 32760, 32760, 0}));

}  // namespace

// ---------------------------------------------------------------------------------------
// The command on the headless backend: a 320 x 240 pair on a 640 x 480 screen; the start
// image's pixel (x, y) is at screen (x, 29 + y), the end image's at (320 + x, 29 + y).

#include "platform/cp437.h"
#include "tests/ui_fixture.h"
#include "ui/placement.h"

namespace {

using namespace ui_test;

// Replaces the points and draws each one's markers, as the command expects to find them on the
// screen. The tests call it after StartScreen and LoadPair, since the drawing needs both. The
// count is set before the first marker is drawn.
void SetPoints(const std::vector<ControlPoint>& points) {
  App.pointCount = static_cast<uint16_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    App.points[i + 1] = points[i];
    DrawPointMarkers(static_cast<int>(i + 1));
  }
}

struct ClickCase {
  const char* what;
  int x, y;  // screen position of the click
  int radiusTaken;  // the picked point's radius, or 7 (the settings before) when none is picked
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.what; }

class EditPickTest : public ::testing::TestWithParam<ClickCase> {};

// Point 1 starts at screen (110, 80) with radius 30, point 2 at (88, 80) with radius 40;
// point 3 starts far away but ends under (430, 80).
TEST_P(EditPickTest, TheClickPicksByTheStartPositions) {
  const ClickCase& c = GetParam();
  StartScreen("click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nkey Esc\nkey Esc\n");
  LoadPair(320, 240);
  // The arguments are start x and y, end x and y, the two translucencies and the radius. Image row
  // 51 is screen row 80. The three radii differ, so the radius that reaches the settings tells
  // which point was picked.
  SetPoints({Point(110, 51, 10, 10, 0, 1, 30), Point(88, 51, 20, 20, 0, 1, 40), Point(300, 200, 110, 51, 0, 1, 50)});
  // No point has radius 7, so finding it unchanged afterwards means that no pick took place.
  App.newRadius = 7;
  App.framesComputed = true;
  EditPointsCommand();
  EXPECT_EQ(App.newRadius, c.radiusTaken);
  // The flag was set to true above, so it stays true in just the cases where the click finds
  // nothing.
  EXPECT_EQ(App.framesComputed, c.radiusTaken == 7) << "cleared as soon as a point is picked";
  EXPECT_EQ(App.pointCount, 3);
  EXPECT_TRUE(App.projectModified);
}

// The starts lie 22 columns apart. A click at 99 is 11 from both and goes to the lower number,
// while 125 is exactly 15 from point 1 and 37 from point 2, so neither is taken.
INSTANTIATE_TEST_SUITE_P(Cases, EditPickTest,
                         ::testing::Values(ClickCase{"10 and 12 pixels away", 100, 80, 30},
                                           ClickCase{"on point 2", 88, 80, 40},
                                           ClickCase{"14 pixels right of point 1", 124, 80, 30},
                                           ClickCase{"15 pixels right of point 1", 125, 80, 7},
                                           ClickCase{"equally near both: 11 each", 99, 80, 30},
                                           ClickCase{"the end image is not searched", 110, 250, 7}));

TEST(EditPointsCommand, APointPlacedAnewTakesBothClicksAndTheSettings) {
  StartScreen(
      "click 105 80\n"   // picks point 1, whose start is at (100, 80)
      "key -\n"
      "click 150 120\n"  // its new start
      "click 460 130\n"  // its new end; the mouse came to the old end (430, 90)
      "key Enter\n");
  LoadPair(320, 240);
  SetPoints({Point(100, 51, 110, 61, 0.2f, 0.8f, 30), Point(200, 51, 210, 61)});
  EditPointsCommand();
  ASSERT_EQ(App.pointCount, 2);
  const ControlPoint& p = App.points[1];
  // The clicks are turned back into image positions: 120 - 29 = 91 for the start row, 460 - 320 =
  // 140 and 130 - 29 = 101 for the end.
  EXPECT_EQ(p.startX, 150);
  EXPECT_EQ(p.startY, 91);
  EXPECT_EQ(p.endX, 140);
  EXPECT_EQ(p.endY, 101);
  EXPECT_EQ(p.radius, 29);
  // Picking loads the point's own values into the settings and placing writes them back, so the
  // translucencies survive and only the radius, lowered by the key, differs.
  EXPECT_FLOAT_EQ(p.startTransl, 0.2f);
  EXPECT_FLOAT_EQ(p.endTransl, 0.8f);
  EXPECT_EQ(App.newRadius, 29);
  EXPECT_TRUE(MarkedAt(150, 120));
  EXPECT_TRUE(MarkedAt(460, 130));
  // Both old markers have to go, while those of the point that was not picked stay.
  EXPECT_TRUE(UnmarkedStartAt(100, 80));
  EXPECT_TRUE(UnmarkedEndAt(430, 90));
  EXPECT_TRUE(MarkedAt(200, 80));
  EXPECT_TRUE(App.projectModified);
}

// Clicking twice without moving keeps both positions; a key in between changes a setting.
// A key that is no settings key ends the adjustment at the pointer's spot, at first the old
// start position.
TEST(EditPointsCommand, ClicksOrAnotherKeyWithoutMovingKeepThePositions) {
  for (const char* between : {"key +\nclick\n", "key x\n"}) {
    SCOPED_TRACE(between);
    // The pick is 5 pixels off the start, at offset (3,4). A click without coordinates happens
    // where the pointer is, so getting 100, 51 back and not 103, 55 shows that picking moves the
    // pointer onto the old start, and later onto the old end.
    StartScreen(std::string("click 103 84\n") + between + "click\nkey Esc\n");
    LoadPair(320, 240);
    SetPoints({Point(100, 51, 110, 61, 0, 1, 30)});
    EditPointsCommand();
    const ControlPoint& p = App.points[1];
    EXPECT_EQ(p.startX, 100);
    EXPECT_EQ(p.startY, 51);
    EXPECT_EQ(p.endX, 110);
    EXPECT_EQ(p.endY, 61);
    // Index 4 is the character after "key ", which tells the two scripts apart: only the plus
    // raises the radius.
    EXPECT_EQ(p.radius, between[4] == '+' ? 31 : 30);
    EXPECT_TRUE(MarkedAt(100, 80));
    EXPECT_TRUE(MarkedAt(430, 90));
  }
}

TEST(EditPointsCommand, DeletingTheFirstOfThreeRenumbersTheOthers) {
  StartScreen("click 100 80\nkey Backspace\nkey Enter\n");
  LoadPair(320, 240);
  SetPoints({Point(100, 51, 110, 61), Point(150, 51, 160, 61, 0, 1, 21), Point(200, 51, 210, 61, 0, 1, 22)});
  EditPointsCommand();
  ASSERT_EQ(App.pointCount, 2);
  // The radii 21 and 22 show that whole records move down one place, not just their positions.
  EXPECT_EQ(App.points[1].startX, 150);
  EXPECT_EQ(App.points[1].radius, 21);
  EXPECT_EQ(App.points[2].startX, 200);
  EXPECT_EQ(App.points[2].radius, 22);
  EXPECT_TRUE(UnmarkedStartAt(100, 80));
  EXPECT_TRUE(UnmarkedEndAt(430, 90));
  // These are the start and end markers of the two remaining points, for example 160 + 320 = 480
  // and 61 + 29 = 90.
  for (auto [x, y] : {std::pair{150, 80}, {480, 90}, {200, 80}, {530, 90}}) EXPECT_TRUE(MarkedAt(x, y)) << x;
}

TEST(EditPointsCommand, EnterWithAPointSelectedLeavesItAndDrawsItsMarkersAgain) {
  for (const char* end : {"key Enter\n", "key Esc\n"}) {
    SCOPED_TRACE(end);
    // The 4 key raises the end translucency by 0.05 in the settings only. As no new position is
    // placed, the point itself keeps 0.5.
    StartScreen(std::string("click 100 80\nkey 4\n") + end);
    LoadPair(320, 240);
    SetPoints({Point(100, 51, 110, 61, 0.1f, 0.5f, 30)});
    App.framesComputed = true;
    EditPointsCommand();
    const ControlPoint& p = App.points[1];
    EXPECT_EQ(p.startX, 100);
    EXPECT_EQ(p.endX, 110);
    EXPECT_FLOAT_EQ(p.endTransl, 0.5f);
    EXPECT_NEAR(static_cast<double>(App.newEndTransl), 0.55, 1e-6) << "the settings keep the change";
    // The pick alone clears the flag, even though the point ends up unchanged.
    EXPECT_FALSE(App.framesComputed);
    EXPECT_TRUE(MarkedAt(100, 80));
    EXPECT_TRUE(MarkedAt(430, 90));
  }
}

TEST(EditPointsCommand, AfterTheLastPointIsDeletedClicksFindNothing) {
  // The second click hits the deleted point's old start, which must no longer be found although
  // its record may still lie in the array.
  StartScreen("click 100 80\nkey Backspace\nclick 100 80\nclick 300 200\nkey Esc\n");
  LoadPair(320, 240);
  SetPoints({Point(100, 51, 110, 61)});
  EditPointsCommand();
  EXPECT_EQ(App.pointCount, 0);
  EXPECT_TRUE(UnmarkedStartAt(100, 80));
  EXPECT_TRUE(ShowsText(Cp437("Punkt auswählen"), 5, App.screenHeight - 18));
}

// Without a selected point the settings keys change only what new points will take, and a
// click goes back to the selection.
TEST(EditPointsCommand, KeysWithoutASelectedPointChangeTheSettings) {
  StartScreen("key +\nclick 300 200\nkey Enter\n");
  LoadPair(320, 240);
  SetPoints({Point(100, 51, 110, 61)});
  App.newRadius = 40;
  EditPointsCommand();
  EXPECT_EQ(App.newRadius, 41);
  // 20 is the radius that Point gives when none is passed; the plus key must not reach an existing
  // point.
  EXPECT_EQ(App.points[1].radius, 20);
  EXPECT_TRUE(MarkedAt(100, 80));
}

// A point from a file may lie anywhere; picking and placing near it must neither wrap nor
// put the mouse off the screen.
TEST(EditPointsCommand, PointsFarOffTheScreenAreHarmless) {
  // Point 2 starts at screen (0, 39), so the first click is about 5.1 pixels away and picks it.
  // The second places the start at (5, 11), and the third the end at (330 - 320, 40 - 29) = (10,
  // 11).
  StartScreen("click 5 40\nclick 5 40\nclick 330 40\nkey Esc\n");
  LoadPair(320, 240);
  SetPoints({Point(-32768, -32768, 32767, 32767, 0, 1, 300), Point(0, 10, -30000, 30000, 0, 1, 20)});
  EditPointsCommand();
  const ControlPoint& p = App.points[2];
  EXPECT_EQ(App.points[1].startX, -32768);
  EXPECT_EQ(p.startX, 5);
  EXPECT_EQ(p.startY, 11);
  EXPECT_EQ(p.endX, 10);
  EXPECT_EQ(p.endY, 11);
  EXPECT_EQ(App.pointCount, 2);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The real program on the sample pair: three points placed, one moved, one deleted.

namespace {

using namespace ui_test;

TEST(EditPointsScreen, MovingAndDeletingOnTheSamplePair) {
  std::string folder, driveD;
  // The script places three points, moves the first and deletes the second. The run fills in
  // folder and driveD, where the screenshot and the saved project are then looked up.
  const RunResult run = RunOnSamplePair(LoadSamplePair() +
                                            "click 256 12\n"
                                            "move 100 100\n"
                                            "click 100 100\n"
                                            "click 430 110\n"
                                            "click 200 150\n"
                                            "click 520 160\n"
                                            "click 250 200\n"
                                            "click 570 210\n"
                                            "key Enter\n"
                                            "click 284 12\n"  // Punkteigenschaften verändern
                                            "click 104 103\n"  // point 1, 5 pixels away
                                            "click 120 90\n"   // its new start
                                            "click 440 95\n"   // its new end
                                            "click 199 149\n"  // point 2
                                            "key Backspace\n"
                                            "key Enter\n"
                                            "move 600 300\n"
                                            "snap edited.png\n" +
                                            SaveProjectAndExit(),
                                        folder, driveD);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto points = ProjectPoints(fs::path(driveD) / "PUNKTE.QVX");
  // The size must be right before the entries are indexed, hence the assertion that stops the
  // test.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (std::array<int16_t, 7>{120, 61, 120, 66, 0, 10000, 20}));
  // The third point placed has moved up to second place, with its rows 200 and 210 stored as 171
  // and 181.
  EXPECT_EQ(points[1], (std::array<int16_t, 7>{250, 171, 250, 181, 0, 10000, 20}));
  PngImage shot;
  ASSERT_TRUE(ReadPng(folder + "/edited.png", shot));
  for (auto [x, y] : {std::pair{120, 90}, {440, 95}, {250, 200}, {570, 210}})
    EXPECT_TRUE(MarkedIn(shot, x, y)) << x << ", " << y;
  // One pixel up and left of each old position is sampled; pure red there would be a leftover of
  // the marker.
  for (auto [x, y] : {std::pair{100, 100}, {430, 110}, {200, 150}, {520, 160}})
    EXPECT_FALSE(shot.At(x - 1, y - 1) == (Rgb{255, 0, 0})) << "erased at " << x << ", " << y;
}

}  // namespace
