// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/printable_name.h"

#include <cstdint>

#include "platform/cp437.h"

namespace {

// Turns raw names into text fit for a message, writing control characters as \x and two hex
// digits. PrintableName reads bytes as code page 437 and converts the upper half to UTF-8, while
// PrintableHostName expects UTF-8, copies what Utf8Sequence finds well formed and escapes the
// rest.
void AppendEscaped(std::string& out, unsigned char byte) {
  static const char Hex[] = "0123456789abcdef";
  out += "\\x";
  out += Hex[byte >> 4];
  out += Hex[byte & 0xF];
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at] and its code point, or 0 when the
// bytes there are not one (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8Sequence(std::string_view text, size_t at, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // The lead byte gives the length, and minimum is the smallest code point that needs it: C0 80
  // decodes to 0, below 0x80, so it is refused as overlong.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(next)) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string PrintableName(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (IsControl(byte)) {
        AppendEscaped(out, byte);
      } else {
        out += c;
      }
    } else {
      out += Utf8FromCp437(std::string_view(&c, 1));
    }
  }
  return out;
}

std::string PrintableHostName(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t at = 0; at < raw.size();) {
    char32_t codePoint = 0;
    const size_t length = Utf8Sequence(raw, at, codePoint);
    if (length == 0 || IsControl(codePoint)) {
      // A C1 control is escaped byte by byte, as a broken sequence is.
      for (size_t i = 0; i < (length == 0 ? 1 : length); ++i)
        AppendEscaped(out, static_cast<unsigned char>(raw[at + i]));
      // A broken sequence moves on by one byte only, so a valid character right after a stray byte
      // is still recognised.
      at += length == 0 ? 1 : length;
      continue;
    }
    out.append(raw.substr(at, length));
    at += length;
  }
  return out;
}
