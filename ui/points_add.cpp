// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/points_add.h"

#include "app/app_state.h"
#include "platform/input/bios_keys.h"
#include "platform/input/keyboard.h"
#include "ui/placement.h"
#include "ui/widgets.h"

namespace {

// The start phase: the cursor follows the mouse over the start image and the keys act,
// until a left click (true) or Enter or Esc (false). The button is tested in the reading that
// last moved the cursor, so a press is never read apart from the spot it was made at.
bool AwaitStartClick() {
  CoordinateDisplay coordinates;
  coordinates.Show(App.pointerX + 1, App.pointerY - App.toolbarHeight);
  while (!App.leftButton) {
    TrackPlacementCursor();
    coordinates.Show(App.pointerX + 1, App.pointerY - App.toolbarHeight);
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
  const int t = App.toolbarHeight;
  const int half = App.screenWidth / 2;

  TakeClickSpot();
  p.startX = static_cast<int16_t>(App.pointerX);
  p.startY = static_cast<int16_t>(App.pointerY - t - 1);
  ConfineMouseToEndImage();
  PutMouseAt(App.pointerX + half, App.pointerY);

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
