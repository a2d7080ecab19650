// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/texts.h"

#include <array>

#include "lang/text_table.h"
#include "platform/cp437.h"
#include "platform/settings.h"

namespace {

using Converted = std::array<std::array<std::string, TextCount>, LanguageCount>;

// Converted once: the status line asks for its text at every move of the pointer.
const Converted& AllTexts() {
  static const Converted texts = [] {
    Converted c;
    for (const TextRow& row : TextTable()) {
      // The row's own id picks the slot, language first, which is the order TextIn indexes by.
      for (size_t l = 0; l < LanguageCount; ++l) c[l][static_cast<size_t>(row.id)] = Cp437(row.utf8[l]);
    }
    return c;
  }();
  return texts;
}

}  // namespace

Language LanguageOfSetting(std::string_view setting) {
  return setting == "en" ? Language::English : Language::German;
}

Language CurrentLanguage() { return LanguageOfSetting(Settings().language); }

// The reference points into the static table, so it stays valid after the call. Count is no text:
// it would index one past the last.
const std::string& TextIn(Language language, TextId id) {
  return AllTexts()[static_cast<size_t>(language)][static_cast<size_t>(id)];
}

const std::string& Text(TextId id) { return TextIn(CurrentLanguage(), id); }

TextId CommandNameText(int k) {
  if (k < 1 || k > 15) return TextId::CommandExit;
  // Needs the command names to stay consecutive in TextId, in command order: k = 11 gives 0 + 11 -
  // 1 = 10, CommandCompute.
  return static_cast<TextId>(static_cast<int>(TextId::CommandExit) + k - 1);
}
