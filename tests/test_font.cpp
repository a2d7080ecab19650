// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

bool Blank(const uint8_t* glyph, int rows) {
  for (int r = 0; r < rows; ++r)
    if (glyph[r] != 0) return false;
  return true;
}

bool Same(const uint8_t* a, const uint8_t* b, int rows) {
  for (int r = 0; r < rows; ++r)
    if (a[r] != b[r]) return false;
  return true;
}

// Only NUL, space and the no-break space are blank in code page 437; any other blank glyph
// means a character was lost on its way from the console fonts.
TEST(Font, EveryVisibleCodeHasAGlyphInBothSizes) {
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(Blank(TallGlyph(static_cast<uint8_t>(code)), TallGlyphRows), blank) << code;
    EXPECT_EQ(Blank(SmallGlyph(static_cast<uint8_t>(code)), SmallGlyphRows), blank) << code;
  }
}

TEST(Font, FullBlockFillsTheWholeCell) {
  for (int r = 0; r < TallGlyphRows; ++r) EXPECT_EQ(TallGlyph(0xDB)[r], 0xFF) << r;
  for (int r = 0; r < SmallGlyphRows; ++r) EXPECT_EQ(SmallGlyph(0xDB)[r], 0xFF) << r;
}

TEST(Font, HalfBlocksFillTheirHalf) {
  struct Case {
    uint8_t code;
    uint8_t top, bottom;  // one row of each half
  };
  const std::vector<Case> cases = {{0xDC, 0x00, 0xFF}, {0xDF, 0xFF, 0x00}, {0xDD, 0xF0, 0xF0},
                                   {0xDE, 0x0F, 0x0F}};
  for (const Case& c : cases) {
    EXPECT_EQ(TallGlyph(c.code)[2], c.top) << int(c.code);
    EXPECT_EQ(TallGlyph(c.code)[13], c.bottom) << int(c.code);
    EXPECT_EQ(SmallGlyph(c.code)[1], c.top) << int(c.code);
    EXPECT_EQ(SmallGlyph(c.code)[6], c.bottom) << int(c.code);
  }
}

// Box-drawing lines must meet the next cell: the vertical bar runs through every row.
TEST(Font, VerticalBoxLineRunsThroughTheCell) {
  for (int r = 0; r < TallGlyphRows; ++r) EXPECT_NE(TallGlyph(0xB3)[r], 0) << r;
  for (int r = 0; r < SmallGlyphRows; ++r) EXPECT_NE(SmallGlyph(0xB3)[r], 0) << r;
}

// Some console fonts give the pointer triangles of 10h and 11h the arrow glyphs of 1Ah and 1Bh.
TEST(Font, PointerTrianglesAreNotTheArrows) {
  EXPECT_FALSE(Same(TallGlyph(0x10), TallGlyph(0x1A), TallGlyphRows));
  EXPECT_FALSE(Same(TallGlyph(0x11), TallGlyph(0x1B), TallGlyphRows));
  EXPECT_FALSE(Same(SmallGlyph(0x10), SmallGlyph(0x1A), SmallGlyphRows));
  EXPECT_FALSE(Same(SmallGlyph(0x11), SmallGlyph(0x1B), SmallGlyphRows));
}

TEST(Font, DistinctLettersHaveDistinctGlyphs) {
  for (int a = 'A'; a <= 'z'; ++a) {
    for (int b = a + 1; b <= 'z'; ++b) {
      EXPECT_FALSE(Same(TallGlyph(static_cast<uint8_t>(a)), TallGlyph(static_cast<uint8_t>(b)), TallGlyphRows))
          << char(a) << char(b);
      EXPECT_FALSE(Same(SmallGlyph(static_cast<uint8_t>(a)), SmallGlyph(static_cast<uint8_t>(b)), SmallGlyphRows))
          << char(a) << char(b);
    }
  }
}

TEST(Font, UmlautsDifferFromTheirBaseLetters) {
  const std::vector<std::pair<uint8_t, uint8_t>> pairs = {
      {0x81, 'u'}, {0x84, 'a'}, {0x94, 'o'}, {0x8E, 'A'}, {0x99, 'O'}, {0x9A, 'U'}, {0xE1, 'B'}};
  for (const auto& [umlaut, base] : pairs) {
    EXPECT_FALSE(Same(TallGlyph(umlaut), TallGlyph(base), TallGlyphRows)) << int(umlaut);
    EXPECT_FALSE(Same(SmallGlyph(umlaut), SmallGlyph(base), SmallGlyphRows)) << int(umlaut);
  }
}

}  // namespace
