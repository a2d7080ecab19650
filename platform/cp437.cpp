// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp437.h"

#include <array>
#include <cstdint>

namespace {

// Position carries the meaning: code 0x9B is entry 27, U+00A2. Cp437FromCodePoint searches the
// same table backwards, so a value entered twice would always convert back to its first code.
constexpr std::array<char32_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// What the display shows for the control codes 1-31.
constexpr std::array<char32_t, 32> ControlPictures = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
// Code 127 lies outside both tables, so each lookup that deals in pictures tests for it
// separately.
constexpr char32_t HousePicture = 0x2302;

// Look-alikes that text often uses for a code page 437 character.
struct Alias {
  char32_t codePoint;
  unsigned char code;
};
// Consulted last and in one direction only: U+03BC becomes 0xE6, but 0xE6 goes back to U+00B5.
constexpr Alias Aliases[] = {
    {0x03B2, 0xE1},  // Greek beta for sharp s
    {0x03BC, 0xE6},  // Greek mu for micro sign
    {0x2126, 0xEA},  // ohm sign for Omega
};

// The lead byte's high bits give the length and each later byte carries six bits: U+2592 becomes
// E2 96 92.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// pos must be below text.size(), because the lead byte is read unchecked. c may hold a partial
// value when 0 is returned, so callers test the length first.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& c) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // minimum is the smallest code point that needs this length. The bytes C0 80 decode to 0,
    // which is below 0x80, and so are refused at the end.
    length = 2, minimum = 0x80, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text must fail here, before the loop reads past it.
  if (text.size() - pos < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}


// A result of 0 is ambiguous, since U+0000 also gives it; callers compare the code point with 0 to
// tell the two apart.
unsigned char Cp437FromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  for (size_t i = 0; i < UpperHalf.size(); ++i)
    if (UpperHalf[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
  // Pictures map onto control codes, so U+2665 gives the same byte as U+0003.
  for (size_t i = 1; i < ControlPictures.size(); ++i)
    if (ControlPictures[i] == codePoint) return static_cast<unsigned char>(i);
  if (codePoint == HousePicture) return 0x7F;
  for (const Alias& a : Aliases)
    if (a.codePoint == codePoint) return a.code;
  return 0;
}

// Control codes stay control codes here, so U+2665 converted to 3 comes back as U+0003, not as the
// heart.
char32_t CodePointFromCp437(unsigned char code) {
  return code < 0x80 ? code : UpperHalf[code - 0x80];
}

char32_t GlyphCodePointFromCp437(unsigned char code) {
  if (code < ControlPictures.size()) return ControlPictures[code];
  if (code == 0x7F) return HousePicture;
  return CodePointFromCp437(code);
}

std::string Cp437(std::string_view utf8) {
  std::string out;
  // Enough for any input: each pass consumes at least one byte and adds exactly one.
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(utf8, pos, c);
    if (length == 0) {
      out += '?';
      ++pos;
      continue;
    }
    pos += length;
    const unsigned char code = Cp437FromCodePoint(c);
    out += (code != 0 || c == 0) ? static_cast<char>(code) : '?';
  }
  return out;
}

bool Cp437Typed(std::string_view utf8, std::string& out) {
  // utf8 must not view out's own characters, as they are gone before the first read.
  out.clear();
  bool whole = true;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(utf8, pos, c);
    if (length == 0) {
      whole = false;
      ++pos;
      continue;
    }
    pos += length;
    const unsigned char code = Cp437FromCodePoint(c);
    if (code != 0 || c == 0) {
      out += static_cast<char>(code);
    } else {
      whole = false;
    }
  }
  return whole;
}

std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  // Only an estimate: box-drawing characters take three bytes each, and the string then grows.
  out.reserve(cp437.size() * 2);
  for (char byte : cp437) AppendUtf8(out, CodePointFromCp437(static_cast<unsigned char>(byte)));
  return out;
}
