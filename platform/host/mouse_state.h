// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mouse driver's state, between the driver unit that changes it and the window backend
// that draws the driver's pointer from it, with the arrow it draws: a record that calls nothing.
#include <cstdint>

#include "platform/host/mouse_units.h"

struct MouseDriverState {
  int x = 320, y = 100;
  MouseRange range{0, 0, 639, 199};
  int showCount = -1;
  bool left = false, right = false;
  // The host pixel the position last came from (or was set to): only a pointer that moves
  // away from it changes the position, so the host's late echo of a set position undoes nothing.
  int hostX = -1, hostY = -1;
};

// The one driver of the process, as a machine has one.
MouseDriverState& MouseDriver();
// Puts the driver back to its state before any call: no position known, pointer hidden.
void MouseDriverInit();
// The driver's own pointer over the 320 x 200 screen: false while hidden (show counter < 0)
// or when the settings say there is no mouse.
bool MouseDriverPointer(int& column, int& row);
// Draws the driver's own arrow with its tip at (column, row) into an xRGB picture of
// width x height: the host draws it over the 320 x 200 screen it presents.
void DrawDriverPointer(uint32_t* pixels, int width, int height, int column, int row);
