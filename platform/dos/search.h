// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Directory searches as DOS runs them: one at a time, find first and find next.
#include <cstdint>
#include <string>

#include "platform/dos/dos_error.h"

struct DirEntry {
  std::string Name;  // 8.3 form with the dot, upper case
  int32_t Size = 0;
  uint8_t Attr = 0;  // 01h read-only, 02h hidden, 04h system, 10h directory, 20h archive
  uint16_t Date = 0;
  uint16_t Time = 0;
};

// The next name matching the pattern (the first one when the pattern is new); empty, with
// FileError saying why, when there is none.
std::string FindName(const std::string& pattern);
void FindEntry(const std::string& pattern, uint8_t attributeMask, DirEntry& entry);
void ResetSearch();
