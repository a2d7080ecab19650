// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts are code page 437; the source is UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 to code page 437; a character without a code page 437 form becomes '?'.
std::string Cp437(std::string_view utf8);
// UTF-8 to code page 437 for input: a character without a form (or broken UTF-8) is left out
// rather than turned into '?', which would reach the program as a wildcard. False when any
// character was left out; out holds the rest.
bool Cp437Typed(std::string_view utf8, std::string& out);
std::string Utf8FromCp437(std::string_view cp437);
// The length of the well-formed UTF-8 character at text[pos] and its code point in c, or 0 when
// the bytes there are not one (overlong forms, surrogates and values past U+10FFFF included).
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& c);
// The code page 437 byte of one Unicode code point, or 0 when it has none.
unsigned char Cp437FromCodePoint(char32_t codePoint);
char32_t CodePointFromCp437(unsigned char code);
// The character the glyph of a code shows: as CodePointFromCp437, except that the control
// codes 1-31 and 127 show their pictures (U+263A for 1, U+2302 for 127) and 0 shows nothing.
char32_t GlyphCodePointFromCp437(unsigned char code);
