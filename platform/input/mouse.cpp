// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse driver, emulated in absolute mode: the position follows the host's pointer,
// converted to the units of the screen shown and held inside the window the program set.
#include "platform/input/mouse.h"

#include "platform/host/host.h"
#include "platform/host/mouse_state.h"
#include "platform/host/mouse_units.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"

namespace {

// The driver's record, which the window backend also reads to draw the pointer.
MouseDriverState& Driver = MouseDriver();

bool Present() { return !Settings().noMouse; }

void Clamp() {
  Driver.x = ClampToRange(Driver.x, Driver.range.xmin, Driver.range.xmax);
  Driver.y = ClampToRange(Driver.y, Driver.range.ymin, Driver.range.ymax);
}

// The host pointer goes where the driver's position is, and the driver remembers that pixel.
void PlaceHostPointer() {
  MousePixelFromUnits(Screen().mode, Driver.x, Driver.y, Driver.hostX, Driver.hostY);
  HostWarpPointer(Driver.hostX, Driver.hostY);
}

void Read() {
  const HostPointer p = HostReadPointer();
  if (!Present()) return;
  if (p.x != Driver.hostX || p.y != Driver.hostY) {
    MouseUnitsFromPixel(Screen().mode, p.x, p.y, Driver.x, Driver.y);
    Driver.hostX = p.x;
    Driver.hostY = p.y;
    Clamp();
  }
  Driver.left = p.left;
  Driver.right = p.right;
}

}  // namespace

bool MouseReset() {
  if (!Present()) return false;
  const ScreenState& s = Screen();
  const MouseDefaults defaults = MouseDefaultsFor(s.mode, s.width, s.height);
  Driver.range = defaults.range;
  Driver.x = defaults.x;
  Driver.y = defaults.y;
  Driver.showCount = -1;
  PlaceHostPointer();
  return true;
}

bool MouseDetect() { return MouseReset(); }

void MouseShow() {
  if (Driver.showCount < 0) ++Driver.showCount;
}

void MouseHide() { --Driver.showCount; }

void MouseState(uint16_t& x, uint16_t& y, bool& left, bool& right) {
  Read();
  const bool present = Present();
  x = present ? static_cast<uint16_t>(Driver.x) : 0;
  y = present ? static_cast<uint16_t>(Driver.y) : 0;
  left = present && Driver.left;
  right = present && Driver.right;
}

bool MouseLeftPressed() {
  uint16_t x, y;
  bool left, right;
  MouseState(x, y, left, right);
  return left;
}

bool MouseRightPressed() {
  uint16_t x, y;
  bool left, right;
  MouseState(x, y, left, right);
  return right;
}

void MouseSetPosition(uint16_t x, uint16_t y) {
  if (!Present()) return;
  Driver.x = x;
  Driver.y = y;
  Clamp();
  PlaceHostPointer();
}

void MouseSetWindow(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax) {
  if (!Present()) return;
  // The driver swaps reversed bounds, as it does for functions 7 and 8.
  Driver.range.xmin = xmin < xmax ? xmin : xmax;
  Driver.range.xmax = xmin < xmax ? xmax : xmin;
  Driver.range.ymin = ymin < ymax ? ymin : ymax;
  Driver.range.ymax = ymin < ymax ? ymax : ymin;
  Clamp();
}

// Absolute mode has no mickeys to scale; the call is accepted as a driver accepts it.
void MouseSetRatio(uint16_t, uint16_t) {}
