// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/vga_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/font.h"
#include "platform/screen/screen_state.h"

namespace {

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// Screen() is one state shared by the tests, so SetUp selects mode 0x13 before each of them.
// Without that, pixels left by an earlier test would be counted by Coloured.
class VgaScreen : public ::testing::Test {
 protected:
  void SetUp() override { SetVideoMode(0x13); }

  // The offset is y * 320 + x with no range check, so callers must keep x in 0 to 319 and y in 0
  // to 199. (320, 0) would silently read (0, 1), as both give 320.
  static uint8_t At(int x, int y) { return Screen().vga[static_cast<size_t>(y) * 320 + x]; }
  // Comparing the whole set with an expected one catches missing pixels and stray ones alike.
  // Tests draw in a colour other than 0, because 0 also fills the cleared screen.
  static PointSet Coloured(uint8_t colour) {
    PointSet s;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (At(x, y) == colour) s.insert({x, y});
    return s;
  }
};

// Both corners belong to the box: Box(10, 3, 14, 3) has five pixels. Reversed corners give an
// empty set.
PointSet Box(int x1, int y1, int x2, int y2) {
  PointSet s;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s.insert({x, y});
  return s;
}

TEST_F(VgaScreen, ModeThirteenClearsTheScreenAndSetsTheDefaultPalette) {
  // Pixels and a palette entry are spoiled first, so the checks show that setting the mode again
  // resets both even though 0x13 is already active.
  Screen().vga.fill(7);
  VgaSetPalette(1, 5, 5, 5);
  SetVideoMode(0x13);
  EXPECT_EQ(Screen().mode, ScreenMode::Vga);
  EXPECT_EQ(Coloured(0).size(), 320u * 200u);

  struct Entry {
    int index;
    std::array<uint8_t, 3> rgb;
  };
  // Samples of each stretch of the table, in components from 0 to 63. The coloured part begins at
  // 32 and is probed every 24 entries from there (32, 56, 80, 104 and on to 224), then at 247, its
  // last entry; 248 and 255 are black.
  const std::vector<Entry> entries = {
      {0, {0, 0, 0}},       {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},
      {8, {21, 21, 21}},    {9, {21, 21, 63}},   {12, {63, 21, 21}},  {15, {63, 63, 63}},
      {16, {0, 0, 0}},      {23, {24, 24, 24}},  {31, {63, 63, 63}},  {32, {0, 0, 63}},
      {36, {63, 0, 63}},    {40, {63, 0, 0}},    {44, {63, 63, 0}},   {48, {0, 63, 0}},
      {52, {0, 63, 63}},    {55, {0, 16, 63}},   {56, {31, 31, 63}},  {80, {45, 45, 63}},
      {104, {0, 0, 28}},    {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},
      {200, {8, 8, 16}},    {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  for (const Entry& e : entries) EXPECT_EQ(Screen().palette[e.index], e.rgb) << e.index;
}

TEST_F(VgaScreen, ModeThreeIsTheTextScreen) {
  // SetUp has already chosen mode 0x13, so this is a switch from graphics to text.
  SetVideoMode(0x03);
  EXPECT_EQ(Screen().mode, ScreenMode::Text);
}

TEST_F(VgaScreen, PaletteEntriesKeepSixBits) {
  // The upper two bits are dropped, not clamped: 74 & 63 is 10, where clamping would give 63, and
  // 255 & 63 is 63.
  VgaSetPalette(5, 64 + 10, 255, 63);
  EXPECT_EQ(Screen().palette[5], (std::array<uint8_t, 3>{10, 63, 63}));
  VgaSetPalette(255, 1, 2, 3);
  EXPECT_EQ(Screen().palette[255], (std::array<uint8_t, 3>{1, 2, 3}));
}

TEST_F(VgaScreen, TextAdvancesNinePixelsAndDrawsOnlySetBits) {
  // The text goes onto a white box, not the cleared screen, so a glyph that also painted its clear
  // bits would show up as lost white pixels.
  VgaFillBox(180, 20, 40, 15, 15);
  VgaDrawText("Ok", 190, 25, 1);
  const std::string text = "Ok";
  PointSet expected;
  for (int i = 0; i < 2; ++i) {
    // A glyph is eight bytes, one per row from the top, with bit 7 as the leftmost column. The
    // second character starts at 190 + 9 = 199.
    const uint8_t* glyph = SmallGlyph(static_cast<uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col)) expected.insert({190 + 9 * i + col, 25 + row});
  }
  EXPECT_EQ(Coloured(1), expected);
  // Everything else keeps the white of the box, the gap column between the two glyphs too.
  EXPECT_EQ(Coloured(15).size(), 41u * 16u - expected.size());
  // Column 198 lies between the cells 190 to 197 and 199 to 206, so no glyph may touch it.
  for (int y = 25; y < 33; ++y) EXPECT_EQ(At(198, y), 15);
  int left = 320, right = -1;
  for (const Point& p : expected) left = std::min(left, p.first), right = std::max(right, p.first);
  EXPECT_GE(left, 190);
  EXPECT_LE(right, 206);
}

TEST_F(VgaScreen, TextUsesCodePage437Bytes) {
  // The byte 0x81 is negative where char is signed, so the lookup has to take it as unsigned to
  // reach glyph 129.
  VgaDrawText("\x81", 0, 0, 4);  // ü
  const uint8_t* glyph = SmallGlyph(0x81);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      EXPECT_EQ(At(col, row), (glyph[row] & (0x80 >> col)) ? 4 : 0);
}

TEST_F(VgaScreen, FillBoxCoversBothEnds) {
  // The size is added to the start, so the last column is 17 + 139 = 156 and the last row 22 + 12
  // = 34: 140 by 13 pixels.
  VgaFillBox(17, 22, 139, 12, 15);
  EXPECT_EQ(Coloured(15), Box(17, 22, 156, 34));
  EXPECT_EQ(Coloured(15).size(), 140u * 13u);
}

TEST_F(VgaScreen, FillBoxWithNegativeSizeFillsNothing) {
  // A negative size is not turned round as VgaRectangle does it: columns 50 to 47 are simply an
  // empty range. Size 0 still gives one pixel, since both ends count.
  VgaFillBox(50, 50, -3, 4, 9);
  VgaFillBox(50, 50, 3, -4, 9);
  EXPECT_TRUE(Coloured(9).empty());
  VgaFillBox(50, 50, 0, 0, 9);
  EXPECT_EQ(Coloured(9), PointSet({{50, 50}}));
}

TEST_F(VgaScreen, HorizontalLinesIncludeBothEndsInEitherOrder) {
  struct Case {
    int x1, x2, y;
    PointSet expected;
  };
  const std::vector<Case> cases = {
      {10, 14, 3, Box(10, 3, 14, 3)},
      {14, 10, 3, Box(10, 3, 14, 3)},
      {7, 7, 0, {{7, 0}}},
      {-5, 2, 199, Box(0, 199, 2, 199)},
      {315, 400, 10, Box(315, 10, 319, 10)},  // clipped, no wrap into the next row
      {0, 319, 200, {}},
      {0, 319, -1, {}},
  };
  // Both line functions must give the same pixels for each case; the mode is set again each time
  // to wipe the previous line.
  for (auto* draw : {&VgaHLine, &VgaHLineFast}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.x1, c.x2, c.y}));
      SetVideoMode(0x13);
      draw(c.x1, c.x2, c.y, 3);
      EXPECT_EQ(Coloured(3), c.expected);
    }
  }
}

// The sides stop one row above the bottom side, which leaves a one-pixel opening above each
// bottom corner when the box is at least two rows high.
TEST_F(VgaScreen, RectangleSidesStopAboveTheRowOverTheBottomSide) {
  struct Case {
    int x, y, w, h;
  };
  // These cover a normal box, boxes too low for an opening (heights 0 and 1), the lowest with one
  // (height 2), a zero width and negative sizes.
  const std::vector<Case> cases = {{17, 22, 139, 12}, {5, 5, 1, 1}, {5, 5, 4, 2}, {5, 5, 0, 3},
                                   {5, 5, 3, 0},      {9, 9, -4, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.x, c.y, c.w, c.h}));
    SetVideoMode(0x13);
    VgaRectangle(c.x, c.y, c.w, c.h, 1);
    // Negative sizes reach left and up from the start: {9, 9, -4, -2} spans (5, 7) to (9, 9).
    const int x1 = std::min(c.x, c.x + c.w), x2 = std::max(c.x, c.x + c.w);
    const int y1 = std::min(c.y, c.y + c.h), y2 = std::max(c.y, c.y + c.h);
    PointSet expected;
    // For {17, 22, 139, 12} the bottom is row 34, so the sides end at row 32 and row 33 stays
    // empty. With height 1, y2 - 2 lies above the box and max holds the limit at y1.
    for (const Point& p : Box(x1, y1, x2, y2))
      if (p.second == y1 || p.second == y2 ||
          ((p.first == x1 || p.first == x2) && (p.second <= std::max(y1, y2 - 2))))
        expected.insert(p);
    EXPECT_EQ(Coloured(1), expected);
  }
}

TEST_F(VgaScreen, PixelsOffTheScreenAreIgnored) {
  const std::vector<Point> outside = {{-1, 0}, {320, 0}, {0, 200}, {0, -1}, {-100000, 5}};
  for (const Point& p : outside) VgaPutPixel(p.first, p.second, 2);
  // The next three shapes each cross an edge: the rectangle right and bottom, the box left, the
  // text right and bottom.
  VgaRectangle(300, 190, 40, 40, 2);
  VgaFillBox(-10, 50, 12, 12, 2);
  VgaDrawText("WWWW", 310, 196, 2);
  for (const Point& p : Coloured(2)) {
    EXPECT_GE(p.first, 0);
    EXPECT_LT(p.first, 320);
  }
  EXPECT_EQ(At(300, 190), 2);
  // The box runs from column -10 to -10 + 12 = 2, so clipping must keep column 2 and leave column
  // 3 alone.
  EXPECT_EQ(At(2, 61), 2);
  EXPECT_EQ(At(3, 61), 0);
  EXPECT_EQ(At(0, 1), 0);  // the out-of-range pixel (320, 0) must not wrap to the next row
  VgaPutPixel(319, 199, 2);
  EXPECT_EQ(At(319, 199), 2);
}

TEST_F(VgaScreen, DrawingCountsAsAChange) {
  uint64_t before = Screen().changes;
  VgaPutPixel(1, 1, 1);
  EXPECT_GT(Screen().changes, before);
  before = Screen().changes;
  // A palette change alters the picture without touching a pixel, so it has to raise the counter
  // as well.
  VgaSetPalette(3, 1, 1, 1);
  EXPECT_GT(Screen().changes, before);
}

TEST(IntToStr, DecimalWithMinusSign) {
  // INT32_MIN is the hard case: its positive value does not fit in int32_t, so a conversion that
  // simply negates the number would overflow.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "0"},           {-5, "-5"},         {7, "7"},
      {32767, "32767"},   {-32768, "-32768"}, {2147483647, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(IntToStr(value), text);
}

}  // namespace
