// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/point_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app_state.h"
#include "lang/texts.h"
#include "platform/input/bios_keys.h"
#include "platform/cp437.h"
#include "platform/input/keyboard_sound.h"
#include "ui/placement.h"
#include "ui/widgets.h"

// Adding points

namespace {

// The start phase: the cursor follows the mouse over the start image and the keys act,
// until a left click (true) or Enter or Esc (false). The button is tested in the reading that
// last moved the cursor, so a press is never read apart from the spot it was made at.
bool AwaitStartClick() {
  CoordinateDisplay coordinates;
  coordinates.ShowPointerOn(0);
  while (!App.leftButton) {
    TrackPlacementCursor();
    coordinates.ShowPointerOn(0);
    if (!KeyPressed()) continue;
    uint8_t scanCode = 0;
    App.lastKey = ReadKey(scanCode);
    switch (App.lastKey) {
      case BiosChar::Backspace:
        if (App.pointCount > 0) {
          ErasePointMarkers(App.pointCount);
          --App.pointCount;
        }
        App.framesComputed = false;
        break;
      case BiosChar::Enter:
      case BiosChar::Esc:
        return false;
      default:
        ApplyNewPointKey(App.lastKey);
        if (App.lastKey >= '1' && App.lastKey <= '4') App.framesComputed = false;
        break;
    }
  }
  return true;
}

// Finishes a click: the spot is where the button came up.
void TakeClickSpot() {
  WaitForLeftButtonUp();
  HidePlacementCursor();
  DrawPointMarker(App.pointerX, App.pointerY);
}

void PlaceOnePoint() {
  App.framesComputed = false;
  ++App.pointCount;
  ControlPoint& p = App.points[App.pointCount];

  TakeClickSpot();
  p.startX = static_cast<int16_t>(App.pointerX);
  p.startY = static_cast<int16_t>(App.pointerY - ImageTop());
  ConfineMouseToEndImage();
  PutMouseAt(App.pointerX + EndImageLeft(), App.pointerY);

  PlaceEndPosition(p);
}

// The table is full: the click is refused and the start phase goes on.
void RefuseClick() {
  WaitForLeftButtonUp();
  HidePlacementCursor();
  ErrorBeep();
}

}  // namespace

void AddPointsCommand() {
  ConfineMouseToStartImage();
  PutMouseAtStartImageCentre();
  for (;;) {
    ShowPlacementCursor();
    if (!AwaitStartClick()) break;
    if (App.pointCount >= MaxPoints)
      RefuseClick();
    else
      PlaceOnePoint();
  }
  HidePlacementCursor();
  ReleaseMouse();
  App.projectModified = true;
}

// Changing points

namespace {

constexpr Real PickRadius = 15.0L;

// The arrow follows the mouse until a key or a click; the pick uses the spot where the
// button came up. A key pressed while the button is held cancels the click. Returns the point
// picked, 0 when a key is waiting instead.
int SelectPoint() {
  int selected = 0;
  do {
    ShowPointer();
    while (!App.leftButton && !KeyPressed()) TrackPointer();
    bool released = false;
    if (App.leftButton) {
      while (App.leftButton && !KeyPressed()) TrackPointer();
      released = !App.leftButton;
    }
    HidePointer();
    if (released) selected = PickPoint(App.pointerX, App.pointerY - ImageTop());
  } while (selected == 0 && !KeyPressed());
  return selected;
}

void TakeIntoSettings(const ControlPoint& p) {
  // newRadius has 8 bits; a radius from a file that does not fit keeps its nearest value
  // instead of wrapping.
  App.newRadius = static_cast<uint8_t>(std::clamp<int>(p.radius, 0, 255));
  App.newStartTransl = p.startTransl;
  App.newEndTransl = p.endTransl;
}

void DeletePoint(int s) {
  for (int i = s; i < App.pointCount; ++i) App.points[i] = App.points[i + 1];
  --App.pointCount;
}

enum class Outcome { Place, Deleted, Done, NoPoint };

// The adjustment: keys change the settings (or delete, or end) until a click or another key.
Outcome Adjust(int s) {
  CoordinateDisplay coordinates;
  if (s != 0) coordinates.ShowPointerOn(0);
  // With a point the reading of ShowPlacementCursor counts; without one no reading was made.
  bool pressed = s != 0 && App.leftButton;
  bool otherKey = false;
  while (!pressed && !otherKey) {
    if (s != 0) {
      TrackPlacementCursor();
      coordinates.ShowPointerOn(0);
      pressed = App.leftButton;
    } else {
      ReadMouse();
      pressed = App.leftButton;
    }
    if (!KeyPressed()) continue;
    uint8_t scanCode = 0;
    App.lastKey = ReadKey(scanCode);
    switch (App.lastKey) {
      case BiosChar::Backspace:
        if (s == 0) {
          otherKey = true;
        } else {
          DeletePoint(s);
          return Outcome::Deleted;
        }
        break;
      case BiosChar::Enter:
      case BiosChar::Esc:
        return Outcome::Done;
      default:
        if (!ApplyNewPointKey(App.lastKey)) otherKey = true;
        break;
    }
  }
  return s != 0 ? Outcome::Place : Outcome::NoPoint;
}

void PlaceAnew(int s) {
  ControlPoint& p = App.points[s];

  WaitForLeftButtonUp();
  p.startX = static_cast<int16_t>(App.pointerX);
  p.startY = static_cast<int16_t>(App.pointerY - ImageTop());
  DrawPointMarker(App.pointerX, App.pointerY);
  ConfineMouseToEndImage();
  PutMouseAt(EndImageLeft() + p.endX, ImageTop() + p.endY);

  PlaceEndPosition(p);
}

// One pass: select, adjust, then delete or place anew. False when the command ends.
bool EditOnce() {
  ShowStatus(Text(TextId::SelectPoint));
  WaitForLeftButtonUp();
  const int s = SelectPoint();
  if (s != 0) {
    App.framesComputed = false;
    ErasePointMarkers(s);
    TakeIntoSettings(App.points[s]);
    PutMouseAt(App.points[s].startX, ImageTop() + App.points[s].startY);
    ShowPlacementCursor();
  }
  const Outcome outcome = Adjust(s);
  if (s != 0) HidePlacementCursor();
  switch (outcome) {
    case Outcome::Place:
      PlaceAnew(s);
      return true;
    case Outcome::Done:
      // The point stays as it was, so its markers, erased at its selection, come back.
      if (s != 0) DrawPointMarkers(s);
      return false;
    default:
      return true;
  }
}

}  // namespace

int PickPoint(int x, int y) {
  Real best = PickRadius;
  int selected = 0;
  for (int i = 1; i <= App.pointCount; ++i) {
    // Coordinates from a file may lie anywhere in 16 bits; their differences need 17.
    const int32_t dx = std::abs(int32_t{App.points[i].startX} - x);
    const int32_t dy = std::abs(int32_t{App.points[i].startY} - y);
    if (!(best > dx && best > dy)) continue;
    const Real d = std::sqrt(static_cast<Real>(dx * dx + dy * dy));
    if (best > d) {
      best = d;
      selected = i;
    }
  }
  return selected;
}

void EditPointsCommand() {
  ConfineMouseToStartImage();
  PutMouseAtStartImageCentre();
  while (EditOnce()) {
  }
  ReleaseMouse();
  App.projectModified = true;
}
