// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table every text comes from: a row per text, with its room on screen and its source in
// each language. Only the texts unit and the tests that check the rows read it.
#include <array>
#include <cstdint>
#include <span>

#include "lang/text_ids.h"

// One row of the table: the UTF-8 source of the text in each language, and the characters it
// may take where it is drawn. `room` is the box's inner width in 8-pixel characters, less what
// the program adds at run time (a number, a file name), which keeps the room the German text
// leaves it.
struct TextRow {
  TextId id;
  const char* key;
  uint8_t room;
  std::array<const char*, LanguageCount> utf8;
};

// The table in TextId order.
std::span<const TextRow> TextTable();
