// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help command: the help text file shown a page at a time, scrolled by keys.
#include <cstdint>

void HelpCommand();

// What the viewer keeps while it is on screen. Lines and the top line are counted in 32 bits,
// so that a very long file neither wraps its count nor its position.
struct HelpView {
  uint16_t handle = 0;
  uint32_t lines = 0;
  uint32_t top = 0;
  int textX = 0;
  int textY = 0;
};

// Draws lines top ... top + 14 of the open help file into the text area; characters beyond
// column 60 are cut at the area's edge.
void ShowHelpPage(const HelpView& view);
// The carriage returns of the open help file, read from its start to its end.
uint32_t CountHelpLines(uint16_t handle);
// The new top line after a key with this scan code; false when the key closes the viewer.
bool ScrollHelp(uint8_t scanCode, uint32_t lines, uint32_t& top);
