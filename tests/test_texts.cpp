// SPDX-License-Identifier: GPL-3.0-or-later
// The table of texts: every text in every language fits where it is drawn and can be shown
// in code page 437; the setting chooses the language.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lang/text_table.h"
#include "lang/texts.h"
#include "platform/cp437.h"
#include "platform/settings.h"

namespace {

constexpr const char* LanguageNames[LanguageCount] = {"German", "English"};

TEST(TextTable, EveryTextFitsItsBoxInEveryLanguage) {
  for (const TextRow& row : TextTable()) {
    for (size_t l = 0; l < LanguageCount; ++l) {
      const std::string shown = Cp437(row.utf8[l]);
      EXPECT_LE(shown.size(), row.room) << row.key << " in " << LanguageNames[l] << ": \"" << row.utf8[l] << "\"";
    }
  }
}

// A character without a code page 437 form would come out as '?'; control codes would show
// as pictures.
TEST(TextTable, EveryTextIsCodePage437) {
  for (const TextRow& row : TextTable()) {
    for (size_t l = 0; l < LanguageCount; ++l) {
      const std::string source = row.utf8[l];
      const std::string shown = Cp437(source);
      EXPECT_EQ(std::count(shown.begin(), shown.end(), '?'), std::count(source.begin(), source.end(), '?'))
          << row.key << " in " << LanguageNames[l];
      EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
          << row.key << " in " << LanguageNames[l];
      EXPECT_EQ(Utf8FromCp437(shown), source) << row.key << " in " << LanguageNames[l];
    }
  }
}

TEST(TextTable, TheSettingChoosesTheLanguage) {
  struct Case {
    const char* setting;
    Language expected;
  };
  for (const Case& c : {Case{"en", Language::English}, Case{"", Language::German}, Case{"de", Language::German},
                        Case{"EN", Language::German}, Case{"en_GB", Language::German}, Case{"english", Language::German},
                        Case{" en", Language::German}})
    EXPECT_EQ(LanguageOfSetting(c.setting), c.expected) << '"' << c.setting << '"';
}

TEST(TextTable, TextFollowsTheHostSetting) {
  const HostSettings saved = Settings();
  HostSettings s = saved;
  s.language = "en";
  OverrideSettings(s);
  EXPECT_EQ(Text(TextId::CommandHelp), "Help");
  EXPECT_EQ(Text(TextId::HelpFileName), "qveloren.txt");
  s.language = "fr";
  OverrideSettings(s);
  EXPECT_EQ(Text(TextId::CommandHelp), "Hilfe");
  EXPECT_EQ(Text(TextId::NotAvailable), Cp437("Funktion momentan nicht verfügbar!"));
  OverrideSettings(saved);
}

}  // namespace
