// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the conversions between UTF-8 text, code points and code page 437 bytes, mostly with
// tables of input and expected output. Cp437 puts a question mark where a character has no code,
// while Cp437Typed drops it and reports the loss. The code point functions are run against each
// other over the 256 codes, so a change to one direction of the mapping has to be matched in the
// other.
TEST(Cp437, ConvertsUtf8Text) {
  // A hex escape swallows the hex digits after it, so the e of Größe is written \x65 and the b
  // after \xFF starts a new literal. The last case gives its length, 5, because its first byte is
  // zero and would otherwise end the string at once.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Ok", "Ok"},
      {"Ungültig", "Ung\x81ltig"},
      {"Größe", "Gr\x94\xE1\x65"},
      {"Es muß ein", "Es mu\xE1 ein"},
      {"ÄÖÜäöü", "\x8E\x99\x9A\x84\x94\x81"},
      {"konnte Datei nicht öffnen!", "konnte Datei nicht \x94\x66\x66nen!"},
      {"Ç ÿ ₧ ƒ", "\x80 \x98 \x9E \x9F"},
      {"░▒▓│┤╡", "\xB0\xB1\xB2\xB3\xB4\xB5"},
      {"αßΓπΣσµτ", "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7"},
      {"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■", "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE"},
      {"a\u00A0b", "a\xFF" "b"},
      {"☺♥⌂", "\x01\x03\x7F"},
      {std::string("\0\t\r\x7F~", 5), std::string("\0\t\r\x7F~", 5)},  // ASCII stays as it is
  };
  for (const auto& [utf8, cp437] : cases) EXPECT_EQ(Cp437(utf8), cp437) << utf8;
}

// A well-formed character without a code costs one question mark whatever its length. Malformed
// input costs one for each byte: ED A0 80 gives three and the cut-off E2 82 gives two.
TEST(Cp437, CharactersWithoutACodeAndBrokenBytesBecomeQuestionMarks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"5 €", "5 ?"},                   // no code page 437 form
      {"Ä😀Ö", "\x8E?\x99"},            // four-byte character
      {"\xFF", "?"},                    // never valid in UTF-8
      {"a\x80" "b", "a?b"},             // lone continuation byte
      {"\xC3", "?"},                    // cut off at the end
      {"\xC3" "A", "?A"},               // lead byte without its continuation
      {"\xC0\xAF", "??"},               // overlong form of '/'
      {"\xE0\x80\xAF", "???"},          // overlong three-byte form
      {"\xED\xA0\x80", "???"},          // surrogate half
      {"\xF4\x90\x80\x80", "????"},     // beyond U+10FFFF
      {"\xE2\x82", "??"},               // truncated three-byte form
  };
  for (const auto& [utf8, cp437] : cases) EXPECT_EQ(Cp437(utf8), cp437) << ::testing::PrintToString(utf8);
}

// Typed input must never turn a character into '?', which the file selector takes as a wildcard.
TEST(Cp437, TypedTextLeavesOutWhatHasNoForm) {
  struct Case {
    std::string utf8;
    // False as soon as something was dropped: a, 80h, b comes out as ab and is not whole.
    bool whole;
    std::string cp437;
  };
  const std::vector<Case> cases = {
      {"xy.bmp", true, "xy.bmp"},
      {"a?b*", true, "a?b*"},                        // typed wildcards stay wildcards
      {"Größe", true, "Gr\x94\xE1\x65"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.bmp", false, ".bmp"},  // 日本.bmp
      {"5 \xE2\x82\xAC?", false, "5 ?"},             // only the typed '?' is left
      {"a\x80" "b", false, "ab"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    // Starting from old text shows that the result replaces what out held, also for empty input.
    std::string out = "stale";
    EXPECT_EQ(Cp437Typed(c.utf8, out), c.whole) << ::testing::PrintToString(c.utf8);
    EXPECT_EQ(out, c.cp437) << ::testing::PrintToString(c.utf8);
  }
}

TEST(Cp437, EveryCodeSurvivesTheRoundTrip) {
  for (int code = 0; code < 256; ++code) {
    const std::string one(1, static_cast<char>(code));
    EXPECT_EQ(Cp437(Utf8FromCp437(one)), one) << code;
    // Code 0 has to give 0 here, so a 0 from Cp437FromCodePoint can mean the zero character as
    // well as no code.
    const char32_t c = CodePointFromCp437(static_cast<unsigned char>(code));
    EXPECT_EQ(Cp437FromCodePoint(c), code) << code;
  }
}

TEST(Cp437, CodePointsOfSelectedCodes) {
  const std::vector<std::pair<unsigned char, char32_t>> cases = {
      {0x41, U'A'},     {0x80, U'Ç'},     {0x81, U'ü'},     {0x8E, U'Ä'},     {0x9E, U'\u20A7'},
      {0xA8, U'¿'},     {0xA9, U'\u2310'}, {0xAF, U'»'},    {0xB0, U'\u2591'}, {0xC5, U'\u253C'},
      {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'ß'},   {0xE6, U'µ'},     {0xEA, U'Ω'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, c] : cases) EXPECT_EQ(CodePointFromCp437(code), c) << int(code);
}

TEST(Cp437, CodePointsWithoutACodeGiveZero) {
  for (char32_t c : {U'€', U'\u00A4', U'\u0100', U'\u2603', U'\U0001F600'})
    EXPECT_EQ(Cp437FromCodePoint(c), 0) << static_cast<unsigned>(c);
}

// The way back differs: β goes to E1h, but E1h comes back as ß.
TEST(Cp437, LookAlikesMapToTheirCode) {
  EXPECT_EQ(Cp437FromCodePoint(U'\u03B2'), 0xE1);  // β
  EXPECT_EQ(Cp437FromCodePoint(U'\u03BC'), 0xE6);  // μ
  EXPECT_EQ(Cp437FromCodePoint(U'\u2126'), 0xEA);  // Ω (ohm)
}

// Code 0 has no picture and gives 0. Printable codes such as 41h and 81h keep their own character,
// but 7Fh has a picture.
TEST(Cp437, GlyphsOfControlCodesShowTheirPictures) {
  const std::vector<std::pair<unsigned char, char32_t>> cases = {
      {0x00, 0},         {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x07, U'\u2022'},
      {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x14, U'\u00B6'},
      {0x1A, U'\u2192'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0x41, U'A'},
      {0x81, U'ü'},
  };
  for (const auto& [code, c] : cases) EXPECT_EQ(GlyphCodePointFromCp437(code), c) << int(code);
}

}  // namespace
