// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What adding and editing points share: where the images stand, the placement cursor, the red
// point markers, the mouse confinement to one image and the keys that change the settings for
// new points.
#include <cstdint>
#include <string>

#include "app/app_state.h"

// The cursor is a 3 x 3 square and a circle of newRadius, drawn in exclusive-or mode.
void ShowPlacementCursor();
void TrackPlacementCursor();
void HidePlacementCursor();
// A status text while the cursor may be on screen. The cursor is lifted around it, because
// the status box would otherwise cut into the exclusive-or figure and erasing it would
// leave inverted pixels behind.
void ShowPlacementStatus(const std::string& text);

// The marker of a placed spot: four red pixels at the diagonal neighbours of (x, y).
// Pixels off the screen are left out.
void DrawPointMarker(int x, int y);
void DrawPointMarkers(int point);  // both spots of point `point`
// Puts the image pixels back under both markers of point `point`.
void ErasePointMarkers(int point);

// Reads the mouse until the left button is up. The reading that saw it come up is the one
// App.pointerX/Y keep, so the spot of a click is where it was released, read together with
// the release.
void WaitForLeftButtonUp();

// Mouse windows, in screen pixels, kept on the screen so that a picture larger than its half
// of the screen cannot take the pointer where nothing is shown.
void ConfineMouseToStartImage();
void ConfineMouseToEndImage();
void ReleaseMouse();
// Puts the pointer on screen pixel (x, y), clamped into the screen first, so that a position
// read from a project file cannot wrap the driver's 16-bit units.
void PutMouseAt(int x, int y);
// The start image's centre, as both commands begin with it.
void PutMouseAtStartImageCentre();

// Where the images stand on the work screen: both from the row under the toolbar, the end
// image from the middle of the screen on. A point's positions count from these corners.
int ImageTop();
int EndImageLeft();

// Shows "x: " col "   y: " row whenever the 1-based image coordinates change.
class CoordinateDisplay {
 public:
  void Show(int column, int row);
  // The pointer's place on the image whose left edge is at imageLeft (0 or EndImageLeft()).
  void ShowPointerOn(int imageLeft);

 private:
  bool shown_ = false;
  int column_ = 0;
  int row_ = 0;
};
std::string CoordinatesText(int column, int row);

// The end phase of placing a point: the cursor on the end image until a click, whose spot
// becomes the point's end position; the mouse goes back to the same spot on the start image
// and the point takes the settings for new points. Keys wait in the type-ahead buffer.
void PlaceEndPosition(ControlPoint& point);

// The settings keys "+", "-", "1" ... "4" as a pure rule.
struct NewPointSettings {
  int radius = 20;
  Real start = 0.0L;
  Real end = 1.0L;
};
enum class SettingChange { NotASettingsKey, Nothing, Radius, Start, End };
SettingChange ChangeNewPointSettings(uint8_t key, NewPointSettings& settings);
// The status text of a change; empty for NotASettingsKey and Nothing.
std::string SettingsStatusText(SettingChange change, const NewPointSettings& settings);
// Applies a key to App.newRadius, newStartTransl, newEndTransl and shows the changed value.
// False when the key is not one of the settings keys.
bool ApplyNewPointKey(uint8_t key);

// Whole percent of a translation, half away from zero, as the status line shows it.
int32_t PercentOf(Real value);
