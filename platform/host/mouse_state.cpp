// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/mouse_state.h"

#include "platform/settings.h"

namespace {

// Static because the driver is one per machine: the program reaches it through interrupt calls
// and the window backend through its pointer, neither with a handle to pass.
MouseDriverState Driver;

}  // namespace

MouseDriverState& MouseDriver() { return Driver; }

void MouseDriverInit() { Driver = MouseDriverState{}; }

bool MouseDriverPointer(int& column, int& row) {
  if (Settings().noMouse || Driver.showCount < 0) return false;
  MousePixelFromUnits(ScreenMode::Vga, Driver.x, Driver.y, column, row);
  return true;
}
