// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Painting the file selector on the 320 x 200 screen.
#include <cstdint>

#include "selector/selector_state.h"

struct ThumbExtent {
  uint8_t top = 0;  // pixels below the list's inner top edge
  uint8_t bottom = 0;
};

// The scroll bar thumb of a list with this many rows on the page, records and top index.
ThumbExtent ComputeThumb(int rows, uint16_t count, uint16_t top);
// Brings selections, tops and the name field's cursor and scroll position back in range.
void KeepInRange(SelectorState& s);
// The six boxes and the two captions, once per dialog.
void DrawSelectorFrame();
// Repaints the parts asked for; full adds the focus frames and the path label.
void RedrawSelector(SelectorState& s, bool name, bool files, bool dirs, bool full);
