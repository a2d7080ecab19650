// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/import_names.h"

#include "platform/dos/names.h"

namespace {

constexpr size_t BaseLength = 8;

// Bytes in the UTF-8 character at the start of text; 1 for a broken one, so that each stray
// byte becomes one '_'.
size_t CharacterLength(std::string_view text) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                         : 1;
  if (length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// DOS opens these names as devices wherever they stand, whatever the extension.
bool IsDeviceName(const std::string& base) {
  static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* d : Devices) {
    if (base == d) return true;
  }
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::string DosBaseName(std::string_view hostFileName) {
  const size_t dot = hostFileName.find_last_of('.');
  // A leading dot is a hidden file's name, not an extension.
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? hostFileName : hostFileName.substr(0, dot);
  std::string base;
  for (size_t at = 0; at < stem.size() && base.size() < BaseLength;) {
    const size_t length = CharacterLength(stem.substr(at));
    const std::string_view character = stem.substr(at, length);
    at += length;
    if (character == " " || character == ".") continue;
    const std::string dos = DosFormOfHostName(character);
    base += dos.size() == 1 && IsDosNameChar(static_cast<unsigned char>(dos[0])) ? dos : "_";
  }
  if (IsDeviceName(base)) base += '_';
  return base;
}

std::array<std::string, 2> ImportNames(std::string_view startFileName, std::string_view endFileName) {
  std::string start = DosBaseName(startFileName);
  std::string end = DosBaseName(endFileName);
  if (start.empty()) start = "START";
  if (end.empty()) end = "END";
  if (end == start) {
    const std::string stem = end.substr(0, BaseLength - 1);
    for (char digit = '2'; digit <= '9' && end == start; ++digit) end = stem + digit;
  }
  return {start + ".BMP", end + ".BMP"};
}
