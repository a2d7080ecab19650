// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One step of the file selector's event loop.
#include <cstdint>

#include "selector/selector_state.h"

struct SelectorInput {
  uint8_t Char = 0;  // E0h for the keys of the separate cursor block
  uint8_t Scan = 0;
  int16_t x = -1;  // dialog pixels; -1 for a key
  int16_t y = -1;
  bool Left = false;
  bool Right = false;
};

// Waits for one key press or mouse button press; a left click is taken where it is released.
SelectorInput TakeSelectorInput();
// Changes the dialog state for one event; a right-button drag follows the mouse itself.
void HandleSelectorInput(SelectorState& s, const SelectorInput& in);
void SelectorEvent(SelectorState& s);
