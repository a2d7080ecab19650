// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/graphics_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/font.h"
#include "platform/screen/screen_state.h"

namespace {

// Checks the true-colour drawing functions by running them on a small surface and comparing the
// pixels they leave behind with coordinate sets or saved copies. The fixture gives its tests a
// fresh black surface with exclusive-or off, and tests that draw repeatedly reset it between
// figures. Pixels are read straight from the shared Screen() state rather than through GetPixel,
// so an error in reading back cannot hide one in drawing. The last two tests work without the
// fixture: they switch screen modes and put the state they need in place themselves.
constexpr int W = 40;
// The surface holds one guard column and row beyond these sizes, 41 x 31 pixels here, so (W, H) =
// (40, 30) is the last valid pixel and W + 1 the first column outside.
constexpr int H = 30;

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

class GraphicsKit : public ::testing::Test {
 protected:
  // Screen() and the exclusive-or switch outlive a single test, so both are set again here.
  void SetUp() override {
    ResetTrueColorSurface(W, H);
    Screen().mode = ScreenMode::TrueColor;
    XorOff();
  }
  // A test that stops between XorOn and XorOff must not leave later tests drawing in exclusive-or.
  void TearDown() override { XorOff(); }

  static uint32_t At(int x, int y) {
    // The row stride is W + 1 because of the guard column: (3, 4) is at 4 * 41 + 3 = 167. There is
    // no range check, and the formula holds only for a surface made with W and H.
    return Screen().trueColor[static_cast<size_t>(y) * (W + 1) + x];
  }
  // Every pixel of the surface, guard column and row included, that is not black.
  static PointSet Lit() {
    PointSet lit;
    for (int y = 0; y <= H; ++y)
      for (int x = 0; x <= W; ++x)
        if (At(x, y) != 0) lit.insert({x, y});
    return lit;
  }
  // A background in which every pixel differs, so that misplaced pixels show.
  static void FillWithNoise() {
    uint32_t v = 12345;
    for (uint32_t& p : Screen().trueColor) {
      v = v * 1103515245u + 12345u;
      // Keeps the top byte zero, as in the packed colours. The multiplication wraps at 32 bits,
      // and the fixed seed gives the same picture on each run.
      p = (v >> 8) & 0xFFFFFF;
    }
  }
};

// Both corners are included: Box(2, 5, 5, 5) is the four pixels x = 2..5 of row 5. A second corner
// left of or above the first gives an empty set.
PointSet Box(int x1, int y1, int x2, int y2) {
  PointSet s;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s.insert({x, y});
  return s;
}

// With equal x or y corners every pixel lies on the border, so the result is the same as Box.
PointSet Outline(int x1, int y1, int x2, int y2) {
  PointSet s;
  for (const Point& p : Box(x1, y1, x2, y2))
    if (p.first == x1 || p.first == x2 || p.second == y1 || p.second == y2) s.insert(p);
  return s;
}

struct ExtentCase {
  std::string name;
  std::function<void()> draw;
  PointSet expected;
};

// The cases pin down two meanings of size. FillBox counts pixels, so width 3 from x = 1 covers
// 1..3. Rectangle takes the distance between its edges, so width 3 from x = 9 covers 9..12, and a
// width of 0 still draws one column. Negative sizes draw nothing in FillBox but extend left and up
// in Rectangle.
TEST_F(GraphicsKit, FiguresCoverExactlyTheirExtents) {
  const std::vector<ExtentCase> cases = {
      {"pixel", [] { PutPixel(3, 4, 1, 2, 3); }, {{3, 4}}},
      {"hline", [] { HLine(2, 5, 4, 9, 9, 9); }, Box(2, 5, 5, 5)},
      {"hline n=1", [] { HLine(2, 5, 1, 9, 9, 9); }, {{2, 5}}},
      {"hline n=0", [] { HLine(2, 5, 0, 9, 9, 9); }, {}},
      {"hline n<0", [] { HLine(2, 5, -3, 9, 9, 9); }, {}},
      {"vline", [] { VLine(7, 1, 3, 9, 9, 9); }, Box(7, 1, 7, 3)},
      {"vline n=0", [] { VLine(7, 1, 0, 9, 9, 9); }, {}},
      {"fillbox", [] { FillBox(1, 2, 3, 2, 9, 9, 9); }, Box(1, 2, 3, 3)},
      {"fillbox w=0", [] { FillBox(1, 2, 0, 5, 9, 9, 9); }, {}},
      {"fillbox h=0", [] { FillBox(1, 2, 5, 0, 9, 9, 9); }, {}},
      {"fillbox negative", [] { FillBox(5, 5, -2, 3, 9, 9, 9); }, {}},
      // The placement cursor: twelve border pixels of the square from (px-1,py-1) to (px+2,py+2).
      {"rectangle 3x3", [] { Rectangle(9, 9, 3, 3, 9, 9, 9); }, Outline(9, 9, 12, 12)},
      {"rectangle entry frame", [] { Rectangle(2, 3, 20, 10, 9, 9, 9); }, Outline(2, 3, 22, 13)},
      {"rectangle w=0", [] { Rectangle(4, 4, 0, 3, 9, 9, 9); }, Box(4, 4, 4, 7)},
      {"rectangle h=0", [] { Rectangle(4, 4, 3, 0, 9, 9, 9); }, Box(4, 4, 7, 4)},
      {"rectangle 0x0", [] { Rectangle(4, 4, 0, 0, 9, 9, 9); }, {{4, 4}}},
      {"rectangle negative", [] { Rectangle(12, 12, -3, -2, 9, 9, 9); }, Outline(9, 10, 12, 12)},
      {"line horizontal", [] { Line(3, 2, 8, 2, 9, 9, 9); }, Box(3, 2, 8, 2)},
      {"line vertical up", [] { Line(3, 9, 3, 0, 9, 9, 9); }, Box(3, 0, 3, 9)},
      {"line diagonal", [] { Line(1, 1, 5, 5, 9, 9, 9); },
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"line single point", [] { Line(6, 6, 6, 6, 9, 9, 9); }, {{6, 6}}},
      {"circle r=0", [] { Circle(10, 10, 0, 9, 9, 9); }, {{10, 10}}},
      {"circle r=1", [] { Circle(10, 10, 1, 9, 9, 9); }, {{10, 9}, {10, 11}, {9, 10}, {11, 10}}},
      {"circle r<0", [] { Circle(10, 10, -4, 9, 9, 9); }, {}},
  };
  for (const ExtentCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTrueColorSurface(W, H);
    c.draw();
    // Comparing whole sets reports missing pixels as well as stray ones, but cannot show a pixel
    // drawn twice; the exclusive-or test covers that.
    EXPECT_EQ(Lit(), c.expected);
  }
}

TEST_F(GraphicsKit, LineDrawsBothEndsAndOnePixelPerStep) {
  const std::vector<std::vector<int>> lines = {
      {0, 0, 9, 3}, {9, 3, 0, 0}, {2, 20, 6, 1}, {30, 5, 1, 8}, {5, 5, 5, 5}, {0, 9, 6, 3}};
  for (const auto& l : lines) {
    SCOPED_TRACE(::testing::PrintToString(l));
    ResetTrueColorSurface(W, H);
    Line(l[0], l[1], l[2], l[3], 1, 1, 1);
    const PointSet lit = Lit();
    EXPECT_TRUE(lit.count({l[0], l[1]}));
    EXPECT_TRUE(lit.count({l[2], l[3]}));
    // The longer axis sets the count: (2, 20) to (6, 1) spans 4 columns and 19 rows, so 20 pixels.
    // The + 1 counts the starting point and makes a single point come out as 1.
    const size_t steps = std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1])) + 1;
    EXPECT_EQ(lit.size(), steps);
  }
}

TEST_F(GraphicsKit, LineAndItsReverseCoverTheSamePixels) {
  Line(2, 3, 17, 9, 1, 1, 1);
  const PointSet forward = Lit();
  ResetTrueColorSurface(W, H);
  Line(17, 9, 2, 3, 1, 1, 1);
  EXPECT_EQ(Lit(), forward);
}

TEST_F(GraphicsKit, CircleOutlineLiesOnTheRadiusAndIsSymmetric) {
  // The largest circle reaches x = 7..33 and y = 2..28, still on the surface. A clipped one would
  // fail the symmetry checks.
  for (int r : {2, 3, 5, 8, 13}) {
    SCOPED_TRACE(r);
    ResetTrueColorSurface(W, H);
    Circle(20, 15, r, 1, 1, 1);
    const PointSet lit = Lit();
    for (const Point& p : lit) {
      const int dx = p.first - 20;
      const int dy = p.second - 15;
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), r, 0.75);
      // This mirrors left and right, the next check swaps the axes. As each lit pixel must pass
      // both, the two together demand symmetry across all eight octants.
      EXPECT_TRUE(lit.count({20 - dx, 15 + dy}));
      EXPECT_TRUE(lit.count({20 + dy, 15 + dx}));
    }
    // The loop above passes on an empty set, so these four points also prove that something was
    // drawn.
    for (const Point& axis : std::vector<Point>{{20 + r, 15}, {20 - r, 15}, {20, 15 + r}, {20, 15 - r}})
      EXPECT_TRUE(lit.count(axis));
  }
}

// Exclusive-or drawing touches each pixel once: drawn once it leaves the same picture as
// normal drawing, drawn twice it leaves the screen exactly as it was.
TEST_F(GraphicsKit, ExclusiveOrTouchesEachPixelOnceAndTwiceRestores) {
  // White flips all 24 colour bits. On black, one touch gives white as in normal drawing, while a
  // second touch of the same pixel, say at a rectangle's corner, turns it black again and fails
  // the comparison.
  const std::vector<std::pair<std::string, std::function<void()>>> figures = {
      {"pixel", [] { PutPixel(5, 5, 255, 255, 255); }},
      {"hline", [] { HLine(1, 2, 30, 255, 255, 255); }},
      {"vline", [] { VLine(3, 1, 25, 255, 255, 255); }},
      {"line shallow", [] { Line(0, 0, 33, 7, 255, 255, 255); }},
      {"line steep", [] { Line(10, 28, 4, 1, 255, 255, 255); }},
      {"rectangle", [] { Rectangle(4, 4, 3, 3, 255, 255, 255); }},
      {"rectangle flat", [] { Rectangle(4, 4, 9, 0, 255, 255, 255); }},
      {"rectangle thin", [] { Rectangle(4, 4, 0, 9, 255, 255, 255); }},
      {"circle small", [] { Circle(15, 15, 1, 255, 255, 255); }},
      {"circle", [] { Circle(15, 15, 7, 255, 255, 255); }},
      {"circle odd", [] { Circle(20, 14, 12, 255, 255, 255); }},
      {"circle over the edges", [] { Circle(2, 2, 9, 255, 255, 255); }},
      {"fillbox", [] { FillBox(2, 3, 11, 7, 255, 255, 255); }},
      {"char", [] { DrawChar(5, 5, 'A', 0, 255, 255, 255); }},
      {"char scaled", [] { DrawChar(5, 5, 0x81, 1, 255, 255, 255); }},
  };
  for (const auto& [name, draw] : figures) {
    SCOPED_TRACE(name);
    ResetTrueColorSurface(W, H);
    draw();
    const std::vector<uint32_t> normal = Screen().trueColor;

    ResetTrueColorSurface(W, H);
    XorOn();
    draw();
    XorOff();
    EXPECT_EQ(Screen().trueColor, normal);

    FillWithNoise();
    const std::vector<uint32_t> before = Screen().trueColor;
    XorOn();
    draw();
    // Without this check a figure that draws nothing would pass the restore check below.
    EXPECT_NE(Screen().trueColor, before);
    draw();
    XorOff();
    EXPECT_EQ(Screen().trueColor, before);
  }
}

TEST_F(GraphicsKit, XorOffDrawsPlainly) {
  // Over black, exclusive-or and plain drawing give the same result; a background with colour
  // tells them apart.
  FillWithNoise();
  XorOn();
  XorOff();
  PutPixel(1, 1, 0x10, 0x20, 0x30);
  EXPECT_EQ(At(1, 1), 0x302010u);
}

// Blue takes the lowest byte: 0x11, 0x22, 0x33 become 0x332211. The asserts on At and on GetPixel
// together keep both directions in the same order.
TEST_F(GraphicsKit, ColoursArePackedBlueGreenRed) {
  PutPixel(2, 2, 0x11, 0x22, 0x33);
  EXPECT_EQ(At(2, 2), 0x332211u);
  uint8_t b = 0, g = 0, r = 0;
  GetPixel(2, 2, b, g, r);
  EXPECT_EQ(b, 0x11);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(r, 0x33);
}

TEST_F(GraphicsKit, PixelsOffTheSurfaceAreIgnoredAndReadAsBlack) {
  FillWithNoise();
  const std::vector<uint32_t> before = Screen().trueColor;
  // Unchecked, several of these would land on real pixels: (-1, 5) gives index 5 * 41 - 1 = 204,
  // which is (40, 4), and (W + 1, 0) gives 41, which is (0, 1).
  const std::vector<Point> outside = {{-1, 0}, {0, -1}, {W + 1, 0}, {0, H + 1}, {-1, 5},
                                      {W + 1, H + 1}, {100000, 3}, {3, -100000}};
  for (const Point& p : outside) {
    SCOPED_TRACE(::testing::PrintToString(p));
    PutPixel(p.first, p.second, 1, 2, 3);
    // Starting from 9 shows that GetPixel really writes zeros instead of leaving its outputs
    // alone.
    uint8_t b = 9, g = 9, r = 9;
    GetPixel(p.first, p.second, b, g, r);
    EXPECT_EQ(b + g + r, 0);
  }
  EXPECT_EQ(Screen().trueColor, before);
}

TEST_F(GraphicsKit, FiguresCrossingTheEdgeAreClippedWithoutWrapping) {
  HLine(W - 2, 0, 10, 1, 1, 1);      // would wrap into row 1 if not clipped
  VLine(0, H - 1, 10, 1, 1, 1);      // would run past the end of the surface
  FillBox(-5, 10, 8, 2, 1, 1, 1);    // left part outside
  Line(-10, 20, 3, 20, 1, 1, 1);
  Rectangle(W - 1, H - 1, 5, 5, 1, 1, 1);
  PointSet expected = Box(W - 2, 0, W, 0);
  for (const Point& p : Box(0, H - 1, 0, H)) expected.insert(p);
  for (const Point& p : Box(0, 10, 2, 11)) expected.insert(p);
  for (const Point& p : Box(0, 20, 3, 20)) expected.insert(p);
  // The rectangle's right and bottom edges, at x = 44 and y = 34, are off the surface. What
  // remains is two pixels of its top edge and, below, one more of its left edge; (W, H) is
  // interior and stays black.
  for (const Point& p : Box(W - 1, H - 1, W, H - 1)) expected.insert(p);
  expected.insert({W - 1, H});
  EXPECT_EQ(Lit(), expected);
}

TEST_F(GraphicsKit, NoSurfaceMeansNothingIsDrawn) {
  // With width and height 0, a test such as x <= width alone would still admit (0, 0), although
  // there is no pixel to write.
  Screen().trueColor.clear();
  Screen().width = 0;
  Screen().height = 0;
  PutPixel(0, 0, 1, 1, 1);
  FillBox(0, 0, 5, 5, 1, 1, 1);
  Circle(0, 0, 3, 1, 1, 1);
  uint8_t px[16] = {};
  WriteScreenBlock(0, 0, 2, 2, px);
  ReadScreenBlock(0, 0, 2, 2, px);
  EXPECT_TRUE(Screen().trueColor.empty());
}

// A frame as large as the screen, drawn one pixel right and down of its place, is still
// drawn and read back whole thanks to the guard column and row.
TEST_F(GraphicsKit, GuardColumnAndRowHoldAFullFrameShiftedByOne) {
  std::vector<uint8_t> frame(static_cast<size_t>(W) * H * 4);
  // The fourth byte of each pixel must be 0 here, since reading a block returns 0 there and the
  // frames are compared whole.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = (i % 4 == 3) ? 0 : static_cast<uint8_t>(i * 7 + 1);
  for (int row = 0; row < H; ++row)
    WriteScreenBlock(1, 1 + row, W, 1, &frame[static_cast<size_t>(row) * W * 4]);
  std::vector<uint8_t> back(frame.size(), 0xAA);
  for (int row = 0; row < H; ++row)
    ReadScreenBlock(1, 1 + row, W, 1, &back[static_cast<size_t>(row) * W * 4]);
  EXPECT_EQ(back, frame);
  // The frame's last pixel, column W - 1 of row H - 1, lands on the guard corner.
  EXPECT_NE(At(W, H), 0u);
}

TEST_F(GraphicsKit, ScreenBlocksAreBlueGreenRedZeroAndOffSurfaceReadsZero) {
  PutPixel(W, 0, 0x01, 0x02, 0x03);
  std::vector<uint8_t> block(3 * 4, 0xEE);
  ReadScreenBlock(W - 1, 0, 3, 1, block.data());  // the last pixel lies beyond the guard
  EXPECT_EQ(block, (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0}));

  const std::vector<uint8_t> in = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF};
  WriteScreenBlock(3, 3, 2, 1, in.data());
  EXPECT_EQ(At(3, 3), 0x302010u);  // the fourth byte never reaches the screen
  EXPECT_EQ(At(4, 3), 0x605040u);

  // Left of the surface and below its guard row: only the pixels on it are touched.
  WriteScreenBlock(-1, 5, 2, 2, std::vector<uint8_t>{1, 1, 1, 0, 0x70, 0x80, 0x90, 0, 2, 2, 2, 0, 3, 3, 3, 0}.data());
  EXPECT_EQ(At(0, 5), 0x908070u);
  EXPECT_EQ(At(0, 6), 0x030303u);
  std::vector<uint8_t> left(2 * 4, 0xEE);
  ReadScreenBlock(-1, 5, 2, 1, left.data());
  EXPECT_EQ(left, (std::vector<uint8_t>{0, 0, 0, 0, 0x70, 0x80, 0x90, 0}));
  ReadScreenBlock(0, H + 1, 2, 1, left.data());
  EXPECT_EQ(left, std::vector<uint8_t>(8, 0));
}

TEST_F(GraphicsKit, DrawCharDrawsOnlyTheSetPixelsOfTheTallGlyph) {
  FillWithNoise();
  const std::vector<uint32_t> before = Screen().trueColor;
  const uint8_t code = 0x84;  // ä
  DrawChar(10, 6, code, 0, 0, 0, 0xFF);
  const uint8_t* glyph = TallGlyph(code);
  for (int y = 0; y <= H; ++y) {
    for (int x = 0; x <= W; ++x) {
      const bool inCell = x >= 10 && x < 18 && y >= 6 && y < 22;
      // inCell is tested first, which keeps the row index within 0..15 and the shift within 0..7.
      // The highest bit is the leftmost pixel: x = 12 tests 0x20.
      const bool set = inCell && (glyph[y - 6] & (0x80 >> (x - 10)));
      const uint32_t old = before[static_cast<size_t>(y) * (W + 1) + x];
      EXPECT_EQ(At(x, y), set ? 0xFF0000u : old) << x << "," << y;
    }
  }
}

TEST_F(GraphicsKit, DrawCharSizeScalesTheGlyph) {
  DrawChar(0, 0, 'I', 1, 1, 1, 1);
  const PointSet doubled = Lit();
  ResetTrueColorSurface(W, H);
  DrawChar(0, 0, 'I', 0, 1, 1, 1);
  // Size 1 turns each glyph pixel into a 2 x 2 block. The doubled cell is 32 rows high on a
  // surface of 31, so the factor of 4 holds only for a glyph whose bottom row is empty, as
  // clipping would cut half of that row.
  EXPECT_EQ(doubled.size(), 4 * Lit().size());
  for (const Point& p : Lit()) EXPECT_TRUE(doubled.count({2 * p.first + 1, 2 * p.second + 1}));
}

TEST_F(GraphicsKit, BlankCodesDrawNothing) {
  // No reset is needed between codes, because each must leave the black surface untouched.
  for (uint8_t code : {0x00, 0x20, 0xFF}) {
    DrawChar(3, 3, code, 0, 1, 1, 1);
    EXPECT_TRUE(Lit().empty()) << int(code);
  }
}

TEST_F(GraphicsKit, ClearScreenBlanksEverythingIncludingTheGuard) {
  FillWithNoise();
  ClearScreen();
  EXPECT_TRUE(Lit().empty());
}

TEST_F(GraphicsKit, EveryDrawingOperationCountsAsAChange) {
  const std::vector<std::pair<std::string, std::function<void()>>> ops = {
      {"PutPixel", [] { PutPixel(1, 1, 1, 1, 1); }},
      {"HLine", [] { HLine(1, 1, 3, 1, 1, 1); }},
      {"VLine", [] { VLine(1, 1, 3, 1, 1, 1); }},
      {"Line", [] { Line(1, 1, 5, 3, 1, 1, 1); }},
      {"Rectangle", [] { Rectangle(1, 1, 3, 3, 1, 1, 1); }},
      {"Circle", [] { Circle(9, 9, 3, 1, 1, 1); }},
      {"FillBox", [] { FillBox(1, 1, 3, 3, 1, 1, 1); }},
      {"WriteScreenBlock", [] { uint8_t p[4] = {1, 1, 1, 0}; WriteScreenBlock(1, 1, 1, 1, p); }},
      {"DrawChar", [] { DrawChar(1, 1, 'x', 0, 1, 1, 1); }},
      {"ClearScreen", [] { ClearScreen(); }},
  };
  for (const auto& [name, op] : ops) {
    // The surface is not reset between operations, so WriteScreenBlock writes the colour that (1,
    // 1) already has. The counter must grow even when the picture stays the same.
    const uint64_t before = Screen().changes;
    op();
    EXPECT_GT(Screen().changes, before) << name;
  }
}

TEST(GraphicsKitModes, OnlyTheKnownTrueColourSizesExist) {
  struct Case {
    uint16_t width, height;
    bool exists;
  };
  const std::vector<Case> cases = {{640, 480, true},  {800, 600, true}, {1024, 768, true},
                                   {320, 200, false}, {640, 400, false}, {0, 0, false},
                                   {480, 640, false}, {1280, 1024, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.width, c.height}));
    // A small surface in text mode makes a refusal visible: a rejected size must leave both the
    // width of 10 and the mode as they are.
    ResetTrueColorSurface(10, 10);
    Screen().mode = ScreenMode::Text;
    // 99 is none of the expected results, so a status that was never written fails.
    uint8_t bytesPerPixel = 0, status = 99;
    SetTrueColorMode(c.width, c.height, bytesPerPixel, status);
    EXPECT_EQ(bytesPerPixel, 4);
    if (!c.exists) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(Screen().mode, ScreenMode::Text);
      EXPECT_EQ(Screen().width, 10);
      continue;
    }
    // Whether the host can show it (0) or not (3) depends on the host; the surface is set.
    EXPECT_TRUE(status == 0 || status == 3);
    EXPECT_EQ(Screen().mode, ScreenMode::TrueColor);
    EXPECT_EQ(Screen().width, c.width);
    EXPECT_EQ(Screen().height, c.height);
    EXPECT_EQ(Screen().trueColor.size(), static_cast<size_t>(c.width + 1) * (c.height + 1));
  }
  SetTextMode();
  EXPECT_EQ(Screen().mode, ScreenMode::Text);
}

TEST(GraphicsKitModes, SettingAModeClearsTheSurface) {
  uint8_t bytesPerPixel = 0, status = 0;
  SetTrueColorMode(640, 480, bytesPerPixel, status);
  // One more than the mode in each direction, so the guard column and row are filled too and (640,
  // 480) starts out coloured before the second call.
  FillBox(0, 0, 641, 481, 7, 7, 7);
  SetTrueColorMode(640, 480, bytesPerPixel, status);
  uint8_t b = 1, g = 1, r = 1;
  GetPixel(640, 480, b, g, r);
  EXPECT_EQ(b + g + r, 0);
  GetPixel(100, 100, b, g, r);
  EXPECT_EQ(b + g + r, 0);
  SetTextMode();
}

}  // namespace
