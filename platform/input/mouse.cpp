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
MouseDriverState& D = MouseDriver();

bool Present() { return !Settings().noMouse; }

void Clamp() {
  D.x = ClampToRange(D.x, D.range.xmin, D.range.xmax);
  D.y = ClampToRange(D.y, D.range.ymin, D.range.ymax);
}

// The host pointer goes where the driver's position is, and the driver remembers that pixel.
void PlaceHostPointer() {
  MousePixelFromUnits(Screen().mode, D.x, D.y, D.hostX, D.hostY);
  HostWarpPointer(D.hostX, D.hostY);
}

void Read() {
  const HostPointer p = HostReadPointer();
  if (!Present()) return;
  if (p.x != D.hostX || p.y != D.hostY) {
    MouseUnitsFromPixel(Screen().mode, p.x, p.y, D.x, D.y);
    D.hostX = p.x;
    D.hostY = p.y;
    Clamp();
  }
  D.left = p.left;
  D.right = p.right;
}

}  // namespace

bool MouseReset() {
  if (!Present()) return false;
  const ScreenState& s = Screen();
  const MouseDefaults defaults = MouseDefaultsFor(s.mode, s.width, s.height);
  D.range = defaults.range;
  D.x = defaults.x;
  D.y = defaults.y;
  D.showCount = -1;
  PlaceHostPointer();
  return true;
}

bool MouseDetect() { return MouseReset(); }

void MouseShow() {
  if (D.showCount < 0) ++D.showCount;
}

void MouseHide() { --D.showCount; }

void MouseState(uint16_t& x, uint16_t& y, bool& left, bool& right) {
  Read();
  const bool present = Present();
  x = present ? static_cast<uint16_t>(D.x) : 0;
  y = present ? static_cast<uint16_t>(D.y) : 0;
  left = present && D.left;
  right = present && D.right;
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
  D.x = x;
  D.y = y;
  Clamp();
  PlaceHostPointer();
}

void MouseSetWindow(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax) {
  if (!Present()) return;
  // The driver swaps reversed bounds, as it does for functions 7 and 8.
  D.range.xmin = xmin < xmax ? xmin : xmax;
  D.range.xmax = xmin < xmax ? xmax : xmin;
  D.range.ymin = ymin < ymax ? ymin : ymax;
  D.range.ymax = ymin < ymax ? ymax : ymin;
  Clamp();
}

// Absolute mode has no mickeys to scale; the call is accepted as a driver accepts it.
void MouseSetRatio(uint16_t, uint16_t) {}
