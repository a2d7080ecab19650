// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/point_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app_state.h"
#include "ui/placement.h"

namespace {

struct KeyCase {
  const char* what;
  char key;
  NewPointSettings before;
  SettingChange change;
  NewPointSettings after;
  const char* status;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class SettingsKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SettingsKeyTest, KeepsTheRangesAndNamesTheChange) {
  const KeyCase& c = GetParam();
  NewPointSettings s = c.before;
  EXPECT_EQ(ChangeNewPointSettings(static_cast<uint8_t>(c.key), s), c.change) << c.what;
  EXPECT_EQ(s.radius, c.after.radius) << c.what;
  EXPECT_NEAR(static_cast<double>(s.start), static_cast<double>(c.after.start), 1e-12) << c.what;
  EXPECT_NEAR(static_cast<double>(s.end), static_cast<double>(c.after.end), 1e-12) << c.what;
  EXPECT_EQ(SettingsStatusText(c.change, s), c.status) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsKeyTest,
    ::testing::Values(
        KeyCase{"+ grows the radius", '+', {20, 0, 1}, SettingChange::Radius, {21, 0, 1}, "Neuer Radius: 21"},
        KeyCase{"+ at 250 does nothing", '+', {250, 0, 1}, SettingChange::Nothing, {250, 0, 1}, ""},
        KeyCase{"+ at 249 reaches 250", '+', {249, 0, 1}, SettingChange::Radius, {250, 0, 1}, "Neuer Radius: 250"},
        KeyCase{"- at 5 does nothing", '-', {5, 0, 1}, SettingChange::Nothing, {5, 0, 1}, ""},
        KeyCase{"- shrinks", '-', {6, 0, 1}, SettingChange::Radius, {5, 0, 1}, "Neuer Radius: 5"},
        KeyCase{"1 at 0 does nothing", '1', {20, 0, 1}, SettingChange::Nothing, {20, 0, 1}, ""},
        KeyCase{"1 from 0.03 clamps at 0", '1', {20, 0.03L, 1}, SettingChange::Start, {20, 0, 1},
                "Neuer StartTransl: 0%"},
        KeyCase{"1 steps by 5", '1', {20, 0.5L, 1}, SettingChange::Start, {20, 0.45L, 1},
                "Neuer StartTransl: 45%"},
        KeyCase{"2 steps by 5", '2', {20, 0, 1}, SettingChange::Start, {20, 0.05L, 1}, "Neuer StartTransl: 5%"},
        KeyCase{"2 with 0.97 and 1.0 gives 0.99", '2', {20, 0.97L, 1}, SettingChange::Start,
                {20, 0.99L, 1}, "Neuer StartTransl: 99%"},
        KeyCase{"2 with start at end does nothing", '2', {20, 0.5L, 0.5L}, SettingChange::Nothing,
                {20, 0.5L, 0.5L}, ""},
        KeyCase{"3 with 0 and 0.03 gives 0.01", '3', {20, 0, 0.03L}, SettingChange::End, {20, 0, 0.01L},
                "Neuer EndTransl: 1%"},
        KeyCase{"3 steps by 5", '3', {20, 0, 1}, SettingChange::End, {20, 0, 0.95L}, "Neuer EndTransl: 95%"},
        KeyCase{"4 at 1 does nothing", '4', {20, 0, 1}, SettingChange::Nothing, {20, 0, 1}, ""},
        KeyCase{"4 from 0.98 clamps at 1", '4', {20, 0, 0.98L}, SettingChange::End, {20, 0, 1},
                "Neuer EndTransl: 100%"},
        KeyCase{"other keys are not settings keys", 'x', {20, 0, 1}, SettingChange::NotASettingsKey,
                {20, 0, 1}, ""},
        KeyCase{"5 is not a settings key", '5', {20, 0, 1}, SettingChange::NotASettingsKey, {20, 0, 1}, ""}));

// Steps of 0.05 are not exact: twenty presses of "2" must meet the end one hundredth short
// of it, and twenty of "3" one hundredth above the start, not a hair away.
TEST(SettingsKeys, RepeatedStepsStayOneHundredthApart) {
  NewPointSettings s{20, 0, 1};
  for (int i = 0; i < 30; ++i) ChangeNewPointSettings('2', s);
  EXPECT_NEAR(static_cast<double>(s.end - s.start), 0.01, 1e-12);
  EXPECT_EQ(PercentOf(s.start), 99);
  NewPointSettings t{20, 0, 1};
  for (int i = 0; i < 30; ++i) ChangeNewPointSettings('3', t);
  EXPECT_NEAR(static_cast<double>(t.end), 0.01, 1e-12);
  NewPointSettings u{20, 0.4L, 0.6L};
  for (int i = 0; i < 10; ++i) {
    ChangeNewPointSettings('2', u);
    ChangeNewPointSettings('3', u);
  }
  EXPECT_GE(static_cast<double>(u.end - u.start), 0.01 - 1e-12);
  EXPECT_GE(static_cast<double>(u.start), 0.0);
}

TEST(SettingsKeys, PercentRoundsHalvesAwayAndSurvivesNonsense) {
  EXPECT_EQ(PercentOf(0.125L), 13);
  EXPECT_EQ(PercentOf(0.99L), 99);
  EXPECT_EQ(PercentOf(0.004L), 0);
  EXPECT_EQ(PercentOf(NAN), 0);
  EXPECT_EQ(PercentOf(1e30L), 0);
}

TEST(Coordinates, TextShowsBothNumbers) {
  EXPECT_EQ(CoordinatesText(1, 240), "x: 1   y: 240");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The command itself, on the headless backend with a 320 x 240 pair on a 640 x 480 screen.
// The start image's pixel (x, y) is at screen (x, 29 + y), the end image's at (320 + x, 29 + y).

#include "tests/ui_fixture.h"

namespace {

using namespace ui_test;

TEST(AddPointsCommand, EachPointTakesAClickOnBothImages) {
  StartScreen(
      "move 100 80\n"
      "click 100 80\n"
      "click 430 90\n"  // the end image; the mouse came there at (420, 80)
      "click 50 60\n"
      "click 380 70\n"
      "key Enter\n");
  LoadPair(320, 240);
  App.framesComputed = true;
  App.newRadius = 33;
  App.newStartTransl = 0.25L;
  App.newEndTransl = 0.5L;
  AddPointsCommand();

  ASSERT_EQ(App.pointCount, 2);
  const ControlPoint& a = App.points[1];
  EXPECT_EQ(a.startX, 100);
  EXPECT_EQ(a.startY, 51);
  EXPECT_EQ(a.endX, 110);
  EXPECT_EQ(a.endY, 61);
  EXPECT_EQ(a.radius, 33);
  EXPECT_FLOAT_EQ(a.startTransl, 0.25f);
  EXPECT_FLOAT_EQ(a.endTransl, 0.5f);
  const ControlPoint& b = App.points[2];
  EXPECT_EQ(b.startX, 50);
  EXPECT_EQ(b.startY, 31);
  EXPECT_EQ(b.endX, 60);
  EXPECT_EQ(b.endY, 41);

  for (auto [x, y] : {std::pair{100, 80}, {430, 90}, {50, 60}, {380, 70}}) EXPECT_TRUE(MarkedAt(x, y)) << x << ", " << y;
  // The centre keeps the image's colour, and the cursor left nothing behind.
  EXPECT_EQ(PixelAt(100, 80), StartColour(100, 51));
  EXPECT_EQ(PixelAt(430 + 20, 90), EndColour(130, 61));
  EXPECT_TRUE(App.projectModified);
  EXPECT_FALSE(App.framesComputed);
}

TEST(AddPointsCommand, OnTheLargeScreenTheEndImageStartsAt400) {
  StartScreen("click 100 80\nclick 510 90\nkey Enter\n", 800, 600);
  LoadPair(320, 240);
  AddPointsCommand();
  ASSERT_EQ(App.pointCount, 1);
  EXPECT_EQ(App.points[1].endX, 110);
  EXPECT_EQ(App.points[1].endY, 61);
  EXPECT_TRUE(MarkedAt(510, 90));
  EXPECT_TRUE(UnmarkedEndAt(520, 90));
}

TEST(AddPointsCommand, EnterAtOnceAddsNothingButMarksTheProjectChanged) {
  StartScreen("key Enter\n");
  LoadPair(320, 240);
  App.framesComputed = true;
  AddPointsCommand();
  EXPECT_EQ(App.pointCount, 0);
  EXPECT_TRUE(App.projectModified);
  EXPECT_TRUE(App.framesComputed);
}

// The mouse is held inside the image it places on; a move beyond it stops at its edge.
TEST(AddPointsCommand, TheMouseStaysOnTheImageBeingPlacedOn) {
  StartScreen(
      "click 500 400\n"  // right of and below the start image: its corner (319, 268)
      "click 10 10\n"    // left of and above the end image: its corner (320, 29)
      "key Esc\n");
  LoadPair(320, 240);
  AddPointsCommand();
  ASSERT_EQ(App.pointCount, 1);
  EXPECT_EQ(App.points[1].startX, 319);
  EXPECT_EQ(App.points[1].startY, 239);
  EXPECT_EQ(App.points[1].endX, 0);
  EXPECT_EQ(App.points[1].endY, 0);
}

TEST(AddPointsCommand, BackspaceRemovesTheLastPointsAlsoOldOnes) {
  StartScreen("move 10 10\nkey Backspace\nkey Backspace\nkey Backspace\nkey Enter\n");
  LoadPair(320, 240);
  App.pointCount = 2;
  App.points[1] = Point(100, 51, 110, 61);
  App.points[2] = Point(50, 31, 60, 41);
  for (auto [x, y] : {std::pair{100, 80}, {430, 90}, {50, 60}, {380, 70}}) {
    for (int dx : {-1, 1})
      for (int dy : {-1, 1}) PutPixel(x + dx, y + dy, 0, 0, 255);
  }
  App.framesComputed = true;
  AddPointsCommand();
  EXPECT_EQ(App.pointCount, 0);
  EXPECT_FALSE(App.framesComputed);
  EXPECT_TRUE(UnmarkedStartAt(100, 80));
  EXPECT_TRUE(UnmarkedEndAt(430, 90));
  EXPECT_TRUE(UnmarkedStartAt(50, 60));
  EXPECT_TRUE(UnmarkedEndAt(380, 70));
}

TEST(AddPointsCommand, BackspaceWithoutPointsOnlyClearsTheComputedFrames) {
  StartScreen("key Backspace\nkey Enter\n");
  LoadPair(320, 240);
  App.framesComputed = true;
  AddPointsCommand();
  EXPECT_EQ(App.pointCount, 0);
  EXPECT_FALSE(App.framesComputed);
}

bool GuardColumnUntouched() {
  const ScreenState& s = Screen();
  for (int y = 0; y <= s.height; ++y)
    if (s.trueColor[static_cast<size_t>(y) * (s.width + 1) + s.width] != 0) return false;
  return true;
}

// Markers at an image's edge reach outside the screen on the left and into the guard column
// on the right; neither may be drawn.
TEST(AddPointsCommand, MarkersAtTheScreenEdgesAreDrawnOnlyOnScreen) {
  StartScreen("click 0 100\nclick 639 100\nkey Enter\n");
  LoadPair(320, 240);
  AddPointsCommand();
  ASSERT_EQ(App.pointCount, 1);
  EXPECT_EQ(App.points[1].startX, 0);
  EXPECT_EQ(App.points[1].endX, 319);
  EXPECT_EQ(PixelAt(1, 99), MarkerRed);
  EXPECT_EQ(PixelAt(1, 101), MarkerRed);
  EXPECT_EQ(PixelAt(638, 101), MarkerRed);
  EXPECT_TRUE(GuardColumnUntouched());
}

// Erasing a marker pixel that lies outside its image takes the colour of the image's
// nearest border pixel.
TEST(AddPointsCommand, ErasingOutsideTheImageTakesTheBorderColour) {
  StartScreen("click 0 100\nclick 320 100\nkey Backspace\nkey Enter\n");
  LoadPair(320, 240);
  AddPointsCommand();
  EXPECT_EQ(App.pointCount, 0);
  EXPECT_EQ(PixelAt(1, 99), StartColour(1, 70));
  EXPECT_EQ(PixelAt(1, 101), StartColour(1, 72));
  // Left of the end image's column 0 lies the start image's last column.
  EXPECT_EQ(PixelAt(319, 99), EndColour(0, 70));
  EXPECT_EQ(PixelAt(319, 101), EndColour(0, 72));
  EXPECT_EQ(PixelAt(321, 101), EndColour(1, 72));
}

TEST(AddPointsCommand, AFullTableRefusesTheClickWithTheBeep) {
  StartScreen("click 100 80\nkey Enter\n");
  LoadPair(320, 240);
  App.pointCount = MaxPoints;
  for (int i = 1; i <= MaxPoints; ++i) App.points[i] = Point(5, 5, 5, 5);
  App.framesComputed = true;
  AddPointsCommand();
  EXPECT_EQ(App.pointCount, MaxPoints);
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_TRUE(App.framesComputed);
  EXPECT_NE(PixelAt(99, 79), MarkerRed);
}

// The keys act on the settings for new points and show the new value in the status line;
// a key whose condition fails changes and shows nothing, so the coordinates stay there.
// "+" and "-" leave the computed frames valid, "1" ... "4" do not, even when nothing changed.
TEST(AddPointsCommand, SettingsKeysAtTheirLimits) {
  struct Case {
    const char* keys;
    int radius;
    Real start, end;
    int radiusAfter;
    Real startAfter, endAfter;
    bool framesStayComputed;
    const char* status;
  };
  const Case cases[] = {
      {"key +\n", 250, 0, 1, 250, 0, 1, true, "x: 101   y: 72"},
      {"key -\n", 5, 0, 1, 5, 0, 1, true, "x: 101   y: 72"},
      {"key +\nkey +\n", 20, 0, 1, 22, 0, 1, true, "Neuer Radius: 22"},
      {"key 1\n", 20, 0, 1, 20, 0, 1, false, "x: 101   y: 72"},
      {"key 4\n", 20, 0, 1, 20, 0, 1, false, "x: 101   y: 72"},
      {"key 2\n", 20, 0.97L, 1, 20, 0.99L, 1, false, "Neuer StartTransl: 99%"},
      {"key 3\n", 20, 0, 0.03L, 20, 0, 0.01L, false, "Neuer EndTransl: 1%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StartScreen(std::string("move 100 100\n") + c.keys + "key Enter\n");
    LoadPair(320, 240);
    App.newRadius = static_cast<uint8_t>(c.radius);
    App.newStartTransl = c.start;
    App.newEndTransl = c.end;
    App.framesComputed = true;
    AddPointsCommand();
    EXPECT_EQ(App.newRadius, c.radiusAfter);
    EXPECT_NEAR(static_cast<double>(App.newStartTransl), static_cast<double>(c.startAfter), 1e-12);
    EXPECT_NEAR(static_cast<double>(App.newEndTransl), static_cast<double>(c.endAfter), 1e-12);
    EXPECT_EQ(App.framesComputed, c.framesStayComputed);
    EXPECT_EQ(App.pointCount, 0);
    EXPECT_EQ(App.statusLength, std::string(c.status).size());
    EXPECT_TRUE(ShowsText(c.status, 5, App.screenHeight - 18));
  }
}

// The circle follows a change of the radius at once and leaves no trace when it goes.
TEST(AddPointsCommand, TheCursorCircleFollowsTheRadiusAndLeavesNoTrace) {
  StartScreen(
      "move 160 150\n"
      "key +\n"
      "move 161 150\n"
      "move 160 150\n"
      "key Esc\n");
  LoadPair(320, 240);
  App.newRadius = 20;
  std::vector<uint32_t> before = Screen().trueColor;
  AddPointsCommand();
  // Only the status line may differ from the picture before the command.
  const ScreenState& s = Screen();
  for (int y = 0; y < s.height - 20; ++y)
    for (int x = 0; x < s.width; ++x) {
      const size_t i = static_cast<size_t>(y) * (s.width + 1) + x;
      if (y < App.toolbarHeight) continue;  // the toolbar is redrawn at the end
      ASSERT_EQ(s.trueColor[i], before[i]) << x << ", " << y;
    }
  EXPECT_EQ(App.newRadius, 21);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The real program on the sample pair.

namespace {

using namespace ui_test;

TEST(AddPointsScreen, PointsPlacedOnTheSamplePairAreMarkedAndSaved) {
  std::string folder, driveD;
  const RunResult run = RunOnSamplePair(LoadSamplePair() +
                                            "click 256 12\n"  // weitere Punkte hinzufügen
                                            "move 100 100\n"
                                            "click 100 100\n"
                                            "click 430 110\n"
                                            "key +\n"
                                            "key 2\n"
                                            "click 200 150\n"
                                            "click 520 160\n"
                                            "key Enter\n"
                                            "move 600 300\n"
                                            "snap points.png\n" +
                                            SaveProjectAndExit(),
                                        folder, driveD);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  PngImage shot;
  ASSERT_TRUE(ReadPng(folder + "/points.png", shot));
  for (auto [x, y] : {std::pair{100, 100}, {430, 110}, {200, 150}, {520, 160}})
    EXPECT_TRUE(MarkedIn(shot, x, y)) << x << ", " << y;
  const auto points = ProjectPoints(fs::path(driveD) / "PUNKTE.QVX");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (std::array<int16_t, 7>{100, 71, 110, 81, 0, 10000, 20}));
  EXPECT_EQ(points[1], (std::array<int16_t, 7>{200, 121, 200, 131, 500, 10000, 21}));
}

}  // namespace
