// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless_test.h"
#include "platform/host/mouse_units.h"
#include "platform/host/mouse_state.h"
#include "platform/input/mouse.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"

namespace {

// Checks the mouse from the host's pointer to what the program reads: pixels become driver units
// that depend on the screen mode, and these are held to the range that a reset or the program has
// set. The MouseUnits tests call the conversions directly, without a running host. The Mouse tests
// play a script, in which a reading or a button query takes the next line, so the order of the
// calls must match the script. Screen mode and settings are shared by the whole process, and the
// mode has to be set before the reset that takes its defaults from it.
struct Reading {
  uint16_t x = 0, y = 0;
  bool left = false, right = false;
};

Reading Read() {
  Reading r;
  MouseState(r.x, r.y, r.left, r.right);
  return r;
}

// Writes to the one shared screen state, so the mode stays in force until another call changes it.
void ShowScreen(ScreenMode mode, int width = 640, int height = 480) {
  ScreenState& s = Screen();
  s.mode = mode;
  s.width = width;
  s.height = height;
}

class Mouse : public testing::Test {
 protected:
  void SetUp() override { OverrideSettings(HostSettings{}); }
  // Puts the plain settings back, or the test that runs without a mouse would leave the next suite
  // without one.
  void TearDown() override { OverrideSettings(HostSettings{}); }
  // The reset comes last because its range and position are derived from the screen set up in the
  // first line.
  void Start(const char* script, ScreenMode mode, int width = 640, int height = 480) {
    ShowScreen(mode, width, height);
    HostStartHeadlessForTest(script, "");
    ASSERT_TRUE(MouseReset());
  }
};

// TrueColor has eight units to a pixel both ways, so 639 becomes 5112. Vga doubles the column
// only, so 319, 199 becomes 638, 199.
TEST(MouseUnits, PixelsAndDriverUnitsOfEachScreen) {
  struct Case {
    ScreenMode mode;
    int px, py, ux, uy;
  };
  for (const Case& c : {Case{ScreenMode::TrueColor, 160, 100, 1280, 800}, Case{ScreenMode::TrueColor, 639, 479, 5112, 3832},
                        Case{ScreenMode::Vga, 160, 100, 320, 100}, Case{ScreenMode::Vga, 319, 199, 638, 199}}) {
    int ux = 0, uy = 0, px = 0, py = 0;
    MouseUnitsFromPixel(c.mode, c.px, c.py, ux, uy);
    EXPECT_EQ(ux, c.ux);
    EXPECT_EQ(uy, c.uy);
    MousePixelFromUnits(c.mode, c.ux + 1, c.uy, px, py);  // a unit more is still the same pixel
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
  }
}

TEST(MouseUnits, ResetDefaultsOfEachScreen) {
  struct Case {
    ScreenMode mode;
    int width, height;
    MouseRange range;
    int x, y;
  };
  // In TrueColor the range ends at the first unit of the last pixel, (640 - 1) * 8 = 5112, and the
  // start is the middle, 640 * 8 / 2 = 2560. Vga and Text have fixed values and ignore the size,
  // given here as 0.
  for (const Case& c : {Case{ScreenMode::Vga, 0, 0, {0, 0, 639, 199}, 320, 100},
                        Case{ScreenMode::Text, 0, 0, {0, 0, 639, 199}, 320, 100},
                        Case{ScreenMode::TrueColor, 640, 480, {0, 0, 5112, 3832}, 2560, 1920},
                        Case{ScreenMode::TrueColor, 800, 600, {0, 0, 6392, 4792}, 3200, 2400}}) {
    const MouseDefaults d = MouseDefaultsFor(c.mode, c.width, c.height);
    EXPECT_EQ(d.range.xmax, c.range.xmax);
    EXPECT_EQ(d.range.ymax, c.range.ymax);
    EXPECT_EQ(d.range.xmin, 0);
    EXPECT_EQ(d.range.ymin, 0);
    EXPECT_EQ(d.x, c.x);
    EXPECT_EQ(d.y, c.y);
  }
}

TEST(MouseUnits, WindowFitKeepsTheAspectAndMapsBackToTheSamePixel) {
  struct Case {
    int outW, outH, aspectW, aspectH;
    FitRect expected;
  };
  // The tighter side decides and the rest is split into equal margins: 1000 x 600 at 4:3 allows
  // 800 x 600, which leaves 100 on the left. In 800 x 1000 the width decides, and 200 is left
  // above.
  for (const Case& c : {Case{1280, 960, 640, 480, {0, 0, 1280, 960}}, Case{1000, 600, 4, 3, {100, 0, 800, 600}},
                        Case{800, 1000, 800, 600, {0, 200, 800, 600}}}) {
    const FitRect r = FitInto(c.outW, c.outH, c.aspectW, c.aspectH);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
  }
  // The 320 x 200 screen stretched to 4:3 in an odd window: every pixel's centre maps back.
  const FitRect r = FitInto(997, 701, 4, 3);
  for (int px : {0, 1, 159, 318, 319})
    for (int py : {0, 1, 99, 199}) {
      // The results start at -1, which no pixel has, so a call that leaves them alone cannot pass.
      int ox = 0, oy = 0, bx = -1, by = -1;
      OutputPointOf(r, 320, 200, px, py, ox, oy);
      SourcePixelAt(r, 320, 200, ox, oy, bx, by);
      EXPECT_EQ(bx, px);
      EXPECT_EQ(by, py);
    }
  int bx = 0, by = 0;
  SourcePixelAt(r, 320, 200, -50, 5000, bx, by);  // outside the picture: its nearest edge
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(by, 199);
}

// The host's button events between readings, and what the readings then see.
TEST(MouseUnits, ButtonLatchKeepsAQuickClickForOneReading) {
  struct Case {
    const char* name;
    const char* steps;     // p press, r release, R a reading
    const char* readings;  // what each reading saw: 1 down, 0 up
  };
  const Case cases[] = {
      {"press and release between two readings", "prRR", "10"},
      {"a held press", "pRRrR", "110"},
      {"a release after the press was seen", "pRrR", "10"},
      {"two quick clicks in one gap keep the second press", "prprRR", "10"},
      {"a new press after a held-back release", "prRpRrR", "110"},
      {"nothing", "RR", "00"},
  };
  // In "prRR" the release comes before the press was seen, so it is held back: the first reading
  // says down, the second up. A new press cancels a release still held back or just delivered, and
  // several clicks within one gap count as one.
  for (const Case& c : cases) {
    ButtonLatch latch;
    std::string seen;
    for (const char* step = c.steps; *step; ++step) {
      if (*step == 'p') LatchPress(latch);
      if (*step == 'r') LatchRelease(latch);
      if (*step == 'R') seen += LatchRead(latch) ? '1' : '0';
    }
    EXPECT_EQ(seen, c.readings) << c.name;
  }
}

TEST(MouseUnits, WindowScaleIsHeldToWindowsTheHostCanMake) {
  struct Case {
    int requested, w, h, scale;
  };
  const Case cases[] = {
      {1, 640, 480, 1},   {3, 640, 480, 3},     {12, 640, 480, 12}, {13, 640, 480, 12},
      {100, 800, 600, 10}, {2000000000, 320, 240, 25}, {100, 9000, 10, 1},
      // Only the window's side limits the scale: a small screen may be scaled far.
      {100, 64, 48, 100}, {200, 64, 48, 128}, {MaxWindowSide, 1, 1, MaxWindowSide},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UsableWindowScale(c.requested, c.w, c.h), c.scale) << c.requested << " for " << c.w << " x " << c.h;
}

// A scale asked for is held to the desktop: 2 for 800 x 600 on a 1600 x 1000 desktop would
// open 1600 x 1200, its title bar above the screen.
TEST(MouseUnits, AWindowScaleAskedForStaysOnTheDesktop) {
  struct Case {
    int requested, w, h, usableW, usableH, scale;
  };
  const Case cases[] = {
      {2, 800, 600, 1600, 1000, 1}, {2, 640, 480, 1600, 1000, 2}, {3, 640, 480, 1600, 1000, 2},
      {5, 320, 240, 1920, 1080, 4}, {1, 800, 600, 640, 480, 1},  {4, 640, 480, 0, 0, 4},
      {100, 800, 600, 100000, 100000, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopWindowScale(c.requested, c.w, c.h, c.usableW, c.usableH), c.scale)
        << c.requested << " for " << c.w << " x " << c.h << " on " << c.usableW << " x " << c.usableH;
}

// Whole multiples with bars: every screen pixel the same size, so the dithered backdrop of
// the exit question shows no moire at any window size; pixels still map back to themselves.
TEST(MouseUnits, TrueColourScreensFitInWholeMultiples) {
  struct Case {
    int outW, outH, srcW, srcH;
    FitRect expected;
  };
  const Case cases[] = {
      {1280, 960, 640, 480, {0, 0, 1280, 960}},   {1000, 700, 640, 480, {180, 110, 640, 480}},
      {1919, 1439, 640, 480, {319, 239, 1280, 960}}, {2000, 1000, 640, 480, {360, 20, 1280, 960}},
      {1700, 1300, 800, 600, {50, 50, 1600, 1200}},  {500, 400, 640, 480, {0, 12, 500, 375}},
  };
  for (const Case& c : cases) {
    const FitRect r = FitWholeMultiple(c.outW, c.outH, c.srcW, c.srcH);
    EXPECT_EQ(r.x, c.expected.x) << c.outW << " x " << c.outH;
    EXPECT_EQ(r.y, c.expected.y) << c.outW << " x " << c.outH;
    EXPECT_EQ(r.w, c.expected.w) << c.outW << " x " << c.outH;
    EXPECT_EQ(r.h, c.expected.h) << c.outW << " x " << c.outH;
    if (r.w < c.srcW) continue;  // shrunk, some pixels have no output pixel of their own
    for (int px : {0, 1, c.srcW - 1})
      for (int py : {0, 1, c.srcH - 1}) {
        int ox = 0, oy = 0, bx = -1, by = -1;
        OutputPointOf(r, c.srcW, c.srcH, px, py, ox, oy);
        SourcePixelAt(r, c.srcW, c.srcH, ox, oy, bx, by);
        EXPECT_EQ(bx, px);
        EXPECT_EQ(by, py);
      }
  }
}

// The setting is read as a number and left to the window's limit; anything else fits the desktop.
TEST(MouseUnits, TheScaleSettingKnowsNoLimitButTheWindows) {
  struct Case {
    const char* text;
    int scale;
  };
  const Case cases[] = {
      {"", 0},      {"0", 0},     {"-3", 0},     {"2x", 0},      {"x", 0},       {"1", 1},
      {"65", 65},   {"100", 100}, {"8192", 8192}, {"8193", 8192}, {"99999999999999999999", 8192},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowScaleSetting(c.text), c.scale) << '"' << c.text << '"';
}

TEST_F(Mouse, FollowsTheHostPointerInEighthsOfAPixel) {
  Start("move 100 50\ndown\nup\ndown right\n", ScreenMode::TrueColor);
  Reading r = Read();
  EXPECT_EQ(r.x, 800);
  EXPECT_EQ(r.y, 400);
  EXPECT_FALSE(r.left);
  // Each query takes one script line: down, then up, then the right button's press.
  EXPECT_TRUE(MouseLeftPressed());
  EXPECT_FALSE(MouseLeftPressed());
  EXPECT_TRUE(MouseRightPressed());
}

TEST_F(Mouse, SelectionScreenReadsTwiceTheColumn) {
  Start("move 10 20\nmove 400 300\n", ScreenMode::Vga);
  Reading r = Read();
  EXPECT_EQ(r.x, 20);
  EXPECT_EQ(r.y, 20);
  r = Read();  // beyond the reset's range of 0 ... 639, 0 ... 199
  EXPECT_EQ(r.x, 639);
  EXPECT_EQ(r.y, 199);
}

// Pixel 5, 5 is unit 40, 40 and is lifted to the lower bounds, while 600, 400 is 4800, 3200 and is
// cut to the upper ones. The reversed window must act as 0 ... 4000 by 0 ... 3000, which leaves
// 2400, 1600 as it is.
TEST_F(Mouse, WindowHoldsThePositionAndSwapsReversedBounds) {
  Start("move 5 5\nmove 600 400\nmove 300 200\n", ScreenMode::TrueColor);
  MouseSetWindow(800, 400, 2400, 1600);
  Reading r = Read();
  EXPECT_EQ(r.x, 800);
  EXPECT_EQ(r.y, 400);
  r = Read();
  EXPECT_EQ(r.x, 2400);
  EXPECT_EQ(r.y, 1600);
  MouseSetWindow(4000, 3000, 0, 0);
  r = Read();
  EXPECT_EQ(r.x, 2400);
  EXPECT_EQ(r.y, 1600);
}

TEST_F(Mouse, SettingTheWindowClampsThePositionAtOnce) {
  // With an empty script no pointer move can hide whether the window itself did the clamping.
  Start("", ScreenMode::TrueColor);
  MouseSetPosition(4000, 3000);
  MouseSetWindow(0, 0, 1000, 1000);
  const Reading r = Read();
  EXPECT_EQ(r.x, 1000);
  EXPECT_EQ(r.y, 1000);
}

// 1283, 805 lies inside pixel 160, 100, so the host reporting that pixel must not round the
// position down to 1280, 800. Only a move to another pixel replaces it: 161 * 8 = 1288.
TEST_F(Mouse, SetPositionIsNotUndoneByTheHostsEchoOfIt) {
  Start("move 160 100\nmove 161 100\n", ScreenMode::TrueColor);
  MouseSetPosition(1283, 805);
  Reading r = Read();  // the host pointer arrives at the pixel that was set
  EXPECT_EQ(r.x, 1283);
  EXPECT_EQ(r.y, 805);
  r = Read();
  EXPECT_EQ(r.x, 1288);
  EXPECT_EQ(r.y, 800);
}

TEST_F(Mouse, SetPositionIsClampedIntoTheWindow) {
  Start("", ScreenMode::TrueColor);
  MouseSetWindow(8, 8, 80, 80);
  MouseSetPosition(1280, 0);
  const Reading r = Read();
  EXPECT_EQ(r.x, 80);
  EXPECT_EQ(r.y, 8);
}

TEST_F(Mouse, ResetPutsTheDefaultsOfTheScreenShownBack) {
  Start("", ScreenMode::TrueColor, 800, 600);
  MouseSetWindow(0, 0, 100, 100);
  ASSERT_TRUE(MouseReset());
  Reading r = Read();
  EXPECT_EQ(r.x, 3200);
  EXPECT_EQ(r.y, 2400);
  // A position far outside shows that the range came back as well as the centre.
  MouseSetPosition(9999, 9999);
  r = Read();
  EXPECT_EQ(r.x, 6392);
  EXPECT_EQ(r.y, 4792);
}

// The ratio concerns relative movement; here pixel 10 stays at 10 * 8 = 80.
TEST_F(Mouse, RatioHasNoEffectInAbsoluteMode) {
  Start("move 10 10\n", ScreenMode::TrueColor);
  MouseSetRatio(10, 10);
  const Reading r = Read();
  EXPECT_EQ(r.x, 80);
  EXPECT_EQ(r.y, 80);
}

// The pointer shows only while the counter is 0. A reset puts it one below, a show raises it to 0
// at most, and each hide lowers it by one without such a stop, so hides add up and shows do not.
TEST_F(Mouse, DriverPointerFollowsTheShowCounter) {
  Start("", ScreenMode::Vga);
  int column = -1, row = -1;
  EXPECT_FALSE(MouseDriverPointer(column, row)) << "a reset hides the pointer";
  MouseShow();
  ASSERT_TRUE(MouseDriverPointer(column, row));
  EXPECT_EQ(column, 160);
  EXPECT_EQ(row, 100);
  MouseShow();  // the counter stops at 0: one hide hides it again
  MouseHide();
  EXPECT_FALSE(MouseDriverPointer(column, row));
  MouseHide();
  MouseShow();
  EXPECT_FALSE(MouseDriverPointer(column, row)) << "two hides need two shows";
  MouseShow();
  EXPECT_TRUE(MouseDriverPointer(column, row));
  ASSERT_TRUE(MouseReset());
  EXPECT_FALSE(MouseDriverPointer(column, row));
}

// The host is started by hand because Start insists on a reset that succeeds. The setting must be
// in place before that.
TEST_F(Mouse, WithoutADriverNothingAnswers) {
  HostSettings settings;
  settings.noMouse = true;
  OverrideSettings(settings);
  ShowScreen(ScreenMode::TrueColor);
  HostStartHeadlessForTest("move 100 100\ndown\n", "");
  EXPECT_FALSE(MouseDetect());
  EXPECT_FALSE(MouseReset());
  MouseShow();
  int column = 0, row = 0;
  EXPECT_FALSE(MouseDriverPointer(column, row));
  // Two readings, one for each script line, so that both the move and the press had their chance
  // to show.
  Reading r = Read();
  r = Read();
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_FALSE(r.left);
}

// The arrow is drawn over the presented picture only where it lies on it, however near an edge
// the pointer stands; the picture is exactly width x height, so a stray write is out of bounds.
TEST(MouseDriverArrow, IsDrawnWhereItsTipIsAndClippedAtTheEdges) {
  constexpr uint32_t Clear = 0x123456u, Black = 0x000000u, White = 0xFFFFFFu;
  struct Case {
    int column, row;
    int x, y;  // a pixel of the picture
    uint32_t colour;
  };
  const Case cases[] = {
      {0, 0, 0, 0, Black},       {0, 0, 1, 2, White},        {0, 0, 2, 0, Clear},   // tip, inside, beside
      {10, 20, 10, 20, Black},   {10, 20, 11, 22, White},    {10, 20, 15, 35, Black},  // the tail's last row
      {-2, 0, 0, 2, Black},      {0, -2, 1, 0, White},       {-20, -20, 0, 0, Clear},  // left and above
      {318, 198, 319, 199, Black}, {319, 199, 319, 199, Black}, {320, 200, 319, 199, Clear},  // right and below
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> picture(320 * 200, Clear);
    DrawDriverPointer(picture.data(), 320, 200, c.column, c.row);
    EXPECT_EQ(picture[c.y * 320 + c.x], c.colour) << "tip at " << c.column << "," << c.row << ": " << c.x << "," << c.y;
  }
}

}  // namespace
