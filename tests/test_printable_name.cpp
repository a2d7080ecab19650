// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/printable_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(PrintableName, ConvertsCodePage437AndEscapesControls) {
  const Cases cases = {
      {"", ""},
      {"C:\\PICS\\FACE.BMP", "C:\\PICS\\FACE.BMP"},
      {"M\x9A" "LLER.BMP", "MÜLLER.BMP"},
      {"\x81\xE1\xB0", "üß░"},
      {"\xC3\xBC", "├╝"},  // code page 437, even where the bytes would be UTF-8
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\t\r\n\x7f", "\\x09\\x0d\\x0a\\x7f"},
      {"\xFF", "\u00A0"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(PrintableName(raw), shown) << raw;
}

TEST(PrintableName, HostNamesKeepUtf8AndEscapeTheRest) {
  const Cases cases = {
      {"", ""},
      {"/home/u/Bilder/Müller €.bmp", "/home/u/Bilder/Müller €.bmp"},
      {"smile 😀", "smile 😀"},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"a\x81" "b", "a\\x81b"},                 // a lone continuation byte
      {"\xC3", "\\xc3"},                        // cut off at the end
      {"\xC0\xAF", "\\xc0\\xaf"},               // overlong form of '/'
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},      // a surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xC2\x9B" "2J", "\\xc2\\x9b2J"},        // the C1 control CSI
      {"\x7f", "\\x7f"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(PrintableHostName(raw), shown) << raw;
}

}  // namespace
