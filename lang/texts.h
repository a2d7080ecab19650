// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the program shows, in every language it speaks, looked up by name.
#include <string>
#include <string_view>

#include "lang/text_ids.h"

// "en" chooses English; any other setting, or none, German.
Language LanguageOfSetting(std::string_view setting);
// The language of the host setting QVELOR_LANG.
Language CurrentLanguage();

// The text in code page 437, in the current language.
const std::string& Text(TextId id);
const std::string& TextIn(Language language, TextId id);
// Command k (1..15) of the toolbar.
TextId CommandNameText(int k);
