// SPDX-License-Identifier: GPL-3.0-or-later
// The help texts beside the program, German and English: code page 437, carriage returns,
// lines that fit the viewer, and every toolbar command explained by its name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lang/texts.h"
#include "platform/cp437.h"

namespace {

// Checks the German and English help files byte by byte against the viewer's limits and the
// program's own texts. HelpText() takes the file name from the text table of the language and
// reads in binary mode, so that line endings arrive unchanged. A file that cannot be opened gives
// an empty string, which the line ending test rejects. Tests on EveryHelpText run once per
// language, the others on one fixed language.
std::string HelpText(Language language = Language::German) {
  const std::string name = TextIn(language, TextId::HelpFileName);
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines as the viewer sees them: ended by carriage returns, line feeds dropped.
std::vector<std::string> ViewerLines(const std::string& text) {
  // Starting with one empty line keeps back() valid. Text that ends in a carriage return yields a
  // last empty line: "A\r\nB\r\n" becomes "A", "B" and "".
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r')
      lines.emplace_back();
    else if (c != '\n')
      lines.back() += c;
  }
  return lines;
}

class EveryHelpText : public ::testing::TestWithParam<Language> {};

TEST_P(EveryHelpText, EveryLineEndsWithCarriageReturnAndLineFeed) {
  const std::string text = HelpText(GetParam());
  ASSERT_FALSE(text.empty());
  // With fewer than two bytes the unsigned size() - 2 below would wrap and substr would throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
    }
  }
}

TEST_P(EveryHelpText, LinesFitTheViewerAndHoldNoControlBytes) {
  const std::vector<std::string> lines = ViewerLines(HelpText(GetParam()));
  for (size_t n = 0; n < lines.size(); ++n) {
    // The viewer cuts a row after 60 characters, so anything longer would be lost to the reader.
    EXPECT_LE(lines[n].size(), 60u) << "line " << n + 1;
    // The unsigned type matters: where char is signed, umlauts have negative values and would fail
    // as control bytes.
    for (unsigned char c : lines[n]) EXPECT_GE(c, 32) << "line " << n + 1;
  }
}

// UTF-8 would show as two odd characters per umlaut; the text must be code page 437.
TEST(HelpText, IsCodePage437NotUtf8) {
  const std::string text = HelpText();
  // 0xC3 is the first byte of the German umlauts in UTF-8. In code page 437 it is a line-drawing
  // character, so the help text cannot use that one either.
  EXPECT_EQ(text.find("\xC3"), std::string::npos);
  // Also fails on an empty text, which the check above would let through.
  EXPECT_NE(text.find(Cp437("für")), std::string::npos);
}

TEST_P(EveryHelpText, NamesEveryToolbarCommand) {
  const std::string text = HelpText(GetParam());
  for (int k = 1; k <= 15; ++k) {
    const std::string& name = TextIn(GetParam(), CommandNameText(k));
    // The quotes are part of the search, so a name that merely occurs inside a longer word does
    // not count.
    EXPECT_NE(text.find("\"" + name + "\""), std::string::npos) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EveryHelpText, ::testing::Values(Language::German, Language::English));

TEST(HelpText, ExplainsTheKeysOptionsAndHostSettings) {
  const std::string text = HelpText();
  for (const char* topic : {"800x600", "QVELOR_SCRIPT", "QVELOR_XMS_KB", "QVELOR_NO_MOUSE", "QVELOR_SCALE",
                            "QVELOR_DRIVE_", ".qvx", "Anzahl der Bilder", "Start Blend", "End Blend",
                            "durch 4 teilbare Breite", "640", "StartTransl", "EndTransl", "Enter", "Esc"})
    EXPECT_NE(text.find(topic), std::string::npos) << topic;
  // Unlike the plain ASCII topics above, this word holds an umlaut and must be converted before
  // its bytes can match.
  EXPECT_NE(text.find(Cp437("Rückschritt")), std::string::npos);
}

TEST(HelpText, TheEnglishTextCoversTheSameAndTheLanguageSetting) {
  const std::string text = HelpText(Language::English);
  for (const char* topic : {"800x600", "QVELOR_LANG=en", "QVELOR_SCRIPT", "QVELOR_XMS_KB", "QVELOR_NO_MOUSE",
                            "QVELOR_SCALE", "QVELOR_DRIVE_", ".qvx", "Number of frames", "Start Blend", "End Blend",
                            "divisible by 4", "640", "StartTransl", "EndTransl", "Enter", "Esc", "Backspace"})
    EXPECT_NE(text.find(topic), std::string::npos) << topic;
  // The messages it quotes are the ones the program shows.
  for (TextId id : {TextId::NotAvailable, TextId::SelectPoint, TextId::RefusalLine1, TextId::CannotOpenFile,
                    TextId::InvalidParameter, TextId::NoXms, TextId::NoMouse})
    EXPECT_NE(text.find("\"" + TextIn(Language::English, id) + "\""), std::string::npos) << TextIn(Language::English, id);
}

}  // namespace
