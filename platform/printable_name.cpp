// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/printable_name.h"

#include <cstdint>

#include "platform/cp437.h"

namespace {

// Always adds four characters, high nibble first: byte 0x1B becomes \x1b.
void AppendEscaped(std::string& out, unsigned char byte) {
  static const char Hex[] = "0123456789abcdef";
  out += "\\x";
  out += Hex[byte >> 4];
  out += Hex[byte & 0xF];
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

}  // namespace

std::string PrintableName(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    // Where char is signed, 0x80 and above would be negative and pass the test for ASCII below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (IsControl(byte)) {
        AppendEscaped(out, byte);
      } else {
        out += c;
      }
    } else {
      // No control check here: in code page 437 the bytes 0x80 to 0x9F are printable characters,
      // not C1 controls.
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
    const size_t length = DecodeUtf8(raw, at, codePoint);
    if (length == 0 || IsControl(codePoint)) {
      // A C1 control is escaped byte by byte, as a broken sequence is.
      for (size_t i = 0; i < (length == 0 ? 1 : length); ++i)
        AppendEscaped(out, static_cast<unsigned char>(raw[at + i]));
      // A broken sequence gives up just one byte, so the loop still advances and decoding resumes
      // at the next; U+0085 is passed whole, as \xc2\x85.
      at += length == 0 ? 1 : length;
      continue;
    }
    out.append(raw.substr(at, length));
    at += length;
  }
  return out;
}
