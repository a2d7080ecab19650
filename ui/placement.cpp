// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/placement.h"

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "lang/texts.h"
#include "morph/program_input.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/mouse.h"
#include "platform/screen/vga_screen.h"
#include "ui/widgets.h"

namespace {

// Whether the placement cursor is on screen now, at drawnPointerX/Y with drawnRadius.
bool CursorShown = false;

// Steps of 0.05 do not add up exactly; within this the translations count as equal, so that
// twenty presses of "2" from 0 meet the end at 1 instead of stopping just short of it.
constexpr Real Tolerance = 1e-9L;

// Exclusive-or drawing undoes itself: a second call with the same x, y and radius restores the
// screen, so this one function both draws and erases. An erase with other values would leave two
// figures behind.
void DrawCursorFigure(int x, int y, int radius) {
  XorOn();
  Rectangle(x - 1, y - 1, 3, 3, 255, 255, 255);
  Circle(x, y, radius, 255, 255, 255);
  XorOff();
}

// The position and radius are recorded as drawn because a later ReadMouse or a settings key
// changes the current ones, while erasing needs the old ones.
void DrawCursorAtPointer() {
  App.drawnPointerX = App.pointerX;
  App.drawnPointerY = App.pointerY;
  App.drawnRadius = App.newRadius;
  DrawCursorFigure(App.drawnPointerX, App.drawnPointerY, App.drawnRadius);
}

bool OnScreen(int x, int y) {
  return x >= 0 && y >= 0 && x < App.screenWidth && y < App.screenHeight;
}

// The two tables pair up by index, so k = 0 is the pixel at (-1, 1). Drawing and erasing share
// them and therefore touch the same four pixels.
constexpr int MarkerDx[4] = {-1, -1, 1, 1};
constexpr int MarkerDy[4] = {1, -1, 1, -1};

// Stored positions count from the image's corner. With a toolbar height of 20, ImageTop() is 21
// and a startY of 50 becomes screen row 71.
void StartSpot(const ControlPoint& p, int& x, int& y) {
  x = p.startX;
  y = ImageTop() + p.startY;
}

void EndSpot(const ControlPoint& p, int& x, int& y) {
  x = EndImageLeft() + p.endX;
  y = ImageTop() + p.endY;
}

// Driver units are pixels times 8 in 16 bits; every value handed over is a screen pixel.
uint16_t DriverUnits(int pixel) { return static_cast<uint16_t>(pixel * 8); }

// Both edges are inclusive pixels. The right and bottom edges are cut to the last screen pixel,
// but never fall below left and top, so the window holds at least one pixel.
void ConfineMouse(int left, int top, int right, int bottom) {
  right = std::clamp(right, left, App.screenWidth - 1);
  bottom = std::clamp(bottom, top, App.screenHeight - 1);
  MouseSetWindow(DriverUnits(left), DriverUnits(top), DriverUnits(right), DriverUnits(bottom));
}

}  // namespace

int ImageTop() { return App.toolbarHeight + 1; }
int EndImageLeft() { return App.screenWidth / 2; }

// Call this only while the cursor is hidden: no old figure is erased first, and a second draw at
// an unchanged spot would cancel the first.
void ShowPlacementCursor() {
  ReadMouse();
  DrawCursorAtPointer();
  CursorShown = true;
}

void TrackPlacementCursor() {
  ReadMouse();
  // The radius is compared too, so "+" or "-" redraws the circle at the next call even when the
  // mouse rests. Returning early avoids needless redrawing in the polling loops.
  if (App.pointerX == App.drawnPointerX && App.pointerY == App.drawnPointerY &&
      App.newRadius == App.drawnRadius)
    return;
  if (CursorShown) DrawCursorFigure(App.drawnPointerX, App.drawnPointerY, App.drawnRadius);
  DrawCursorAtPointer();
  CursorShown = true;
}

void HidePlacementCursor() {
  // Erasing goes by the drawn position, since WaitForLeftButtonUp may have moved the pointer on
  // without redrawing the cursor.
  if (CursorShown) DrawCursorFigure(App.drawnPointerX, App.drawnPointerY, App.drawnRadius);
  CursorShown = false;
}

void ShowPlacementStatus(const std::string& text) {
  const bool lifted = CursorShown;
  if (lifted) DrawCursorFigure(App.drawnPointerX, App.drawnPointerY, App.drawnRadius);
  ShowStatus(text);
  // The figure returns to its old spot without a mouse reading, so CursorShown and the drawn
  // values stay valid.
  if (lifted) DrawCursorFigure(App.drawnPointerX, App.drawnPointerY, App.drawnRadius);
}

void DrawPointMarker(int x, int y) {
  for (int k = 0; k < 4; ++k) {
    const int mx = x + MarkerDx[k];
    const int my = y + MarkerDy[k];
    if (OnScreen(mx, my)) PutPixel(mx, my, 0, 0, 255);
  }
}

void DrawPointMarkers(int point) {
  // Points are numbered from 1, and a number outside 1 to pointCount is ignored.
  if (point < 1 || point > App.pointCount) return;
  int x = 0;
  int y = 0;
  StartSpot(App.points[point], x, y);
  DrawPointMarker(x, y);
  EndSpot(App.points[point], x, y);
  DrawPointMarker(x, y);
}

void ErasePointMarkers(int point) {
  if (point < 1 || point > App.pointCount) return;
  // The image pixels go under the cursor's exclusive-or figure, so it is lifted meanwhile.
  const bool lifted = CursorShown;
  if (lifted) DrawCursorFigure(App.drawnPointerX, App.drawnPointerY, App.drawnRadius);
  const ControlPoint& p = App.points[point];
  const int t = App.toolbarHeight;
  int x = 0;
  int y = 0;
  uint8_t red = 0, green = 0, blue = 0;
  StartSpot(p, x, y);
  for (int k = 0; k < 4; ++k) {
    const int mx = x + MarkerDx[k];
    const int my = y + MarkerDy[k];
    if (!OnScreen(mx, my)) continue;
    // Sampling counts columns and rows from 1. The row is my - ImageTop() + 1, which shortens to
    // my - t.
    SampleStart(mx + 1, my - t, red, green, blue);
    PutPixel(mx, my, blue, green, red);
  }
  EndSpot(p, x, y);
  for (int k = 0; k < 4; ++k) {
    const int mx = x + MarkerDx[k];
    const int my = y + MarkerDy[k];
    if (!OnScreen(mx, my)) continue;
    SampleEnd(mx - EndImageLeft() + 1, my - t, red, green, blue);
    PutPixel(mx, my, blue, green, red);
  }
  if (lifted) DrawCursorFigure(App.drawnPointerX, App.drawnPointerY, App.drawnRadius);
}

void WaitForLeftButtonUp() {
  while (App.leftButton) ReadMouse();
}

void ConfineMouseToStartImage() {
  ConfineMouse(0, ImageTop(), App.imageWidth - 1, ImageTop() + App.imageHeight - 1);
}

void ConfineMouseToEndImage() {
  ConfineMouse(EndImageLeft(), ImageTop(), EndImageLeft() + App.imageWidth - 1,
               ImageTop() + App.imageHeight - 1);
}

void ReleaseMouse() { ConfineMouse(0, 0, App.screenWidth - 1, App.screenHeight - 1); }

void PutMouseAt(int x, int y) {
  x = std::clamp(x, 0, App.screenWidth - 1);
  y = std::clamp(y, 0, App.screenHeight - 1);
  MouseSetPosition(DriverUnits(x), DriverUnits(y));
}

void PutMouseAtStartImageCentre() {
  // 4·W and 4·H + 8·(T + 1) driver units: the centre even when H is odd.
  const int32_t x = std::clamp<int32_t>(4 * App.imageWidth, 0, (App.screenWidth - 1) * 8);
  const int32_t y = std::clamp<int32_t>(4 * App.imageHeight + 8 * ImageTop(), 0,
                                        (App.screenHeight - 1) * 8);
  MouseSetPosition(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

std::string CoordinatesText(int column, int row) {
  return "x: " + IntToStr(column) + "   y: " + IntToStr(row);
}

void CoordinateDisplay::ShowPointerOn(int imageLeft) {
  Show(App.pointerX - imageLeft + 1, App.pointerY - ImageTop() + 1);
}

void CoordinateDisplay::Show(int column, int row) {
  // shown_ lets the first call through whatever the values. Afterwards an unchanged position
  // writes nothing, so a settings text stays readable until the pointer moves.
  if (shown_ && column == column_ && row == row_) return;
  shown_ = true;
  column_ = column;
  row_ = row;
  ShowPlacementStatus(CoordinatesText(column, row));
}

int32_t PercentOf(Real value) {
  // Rounding absorbs the small errors of repeated 0.05 steps: a sum just under 0.35 still shows as
  // 35, where truncation would give 34.
  const Real percent = 100.0L * value;
  if (!(std::fabs(percent) < 1e9L)) return 0;  // NaN or a value no translation can have
  return static_cast<int32_t>(std::lround(static_cast<double>(percent)));
}

// Nothing means a settings key already at its limit, which callers must tell apart from a key that
// is not a setting. "+" and "-" keep the radius within 5 to 250.
SettingChange ChangeNewPointSettings(uint8_t key, NewPointSettings& s) {
  switch (key) {
    case '+':
      if (s.radius >= 250) return SettingChange::Nothing;
      ++s.radius;
      return SettingChange::Radius;
    case '-':
      if (s.radius <= 5) return SettingChange::Nothing;
      --s.radius;
      return SettingChange::Radius;
    case '1':
      if (!(s.start > 0)) return SettingChange::Nothing;
      s.start -= 0.05L;
      if (s.start < Tolerance) s.start = 0;
      return SettingChange::Start;
    case '2':
      if (!(s.end > s.start)) return SettingChange::Nothing;
      s.start += 0.05L;
      // Start must stay below end. From 0.95 with end at 1, the step reaches 1 and start is set to
      // 0.99 instead.
      if (s.end <= s.start + Tolerance) s.start = s.end - 0.01L;
      return SettingChange::Start;
    case '3':
      if (!(s.start < s.end)) return SettingChange::Nothing;
      s.end -= 0.05L;
      // The mirror case: with start at 0.5, lowering end from 0.55 gives 0.51.
      if (s.start + Tolerance >= s.end) s.end = s.start + 0.01L;
      return SettingChange::End;
    case '4':
      if (!(s.end < 1)) return SettingChange::Nothing;
      s.end += 0.05L;
      if (s.end > 1 - Tolerance) s.end = 1;
      return SettingChange::End;
    default:
      return SettingChange::NotASettingsKey;
  }
}

std::string SettingsStatusText(SettingChange change, const NewPointSettings& s) {
  switch (change) {
    case SettingChange::Radius:
      return Text(TextId::NewRadius) + IntToStr(s.radius);
    case SettingChange::Start:
      return Text(TextId::NewStartTransl) + IntToStr(PercentOf(s.start)) + "%";
    case SettingChange::End:
      return Text(TextId::NewEndTransl) + IntToStr(PercentOf(s.end)) + "%";
    default:
      return {};
  }
}

bool ApplyNewPointKey(uint8_t key) {
  NewPointSettings s{App.newRadius, App.newStartTransl, App.newEndTransl};
  const SettingChange change = ChangeNewPointSettings(key, s);
  if (change == SettingChange::NotASettingsKey) return false;
  // A key at its limit still counts as handled, so the caller does not take it for a foreign key.
  if (change == SettingChange::Nothing) return true;
  App.newRadius = static_cast<uint8_t>(s.radius);
  App.newStartTransl = s.start;
  App.newEndTransl = s.end;
  ShowPlacementStatus(SettingsStatusText(change, s));
  return true;
}

void PlaceEndPosition(ControlPoint& point) {
  const int half = EndImageLeft();
  CoordinateDisplay coordinates;
  ShowPlacementCursor();
  coordinates.ShowPointerOn(half);
  // ShowPlacementCursor has already read the button, so a press seen there skips the loop.
  while (!App.leftButton) {
    TrackPlacementCursor();
    coordinates.ShowPointerOn(half);
  }
  // The release is awaited first because its reading fixes the end position. The cursor is then
  // erased before the marker is drawn, or its exclusive-or figure could disturb the marker's
  // pixels.
  WaitForLeftButtonUp();
  HidePlacementCursor();
  point.endX = static_cast<int16_t>(App.pointerX - half);
  point.endY = static_cast<int16_t>(App.pointerY - ImageTop());
  DrawPointMarker(App.pointerX, App.pointerY);
  ConfineMouseToStartImage();
  // Both images share the same top row, so only x shifts: with half = 320, pointer column 400
  // gives endX 80 and returns the mouse to column 80. The window is switched beforehand so that
  // this target lies in the active one.
  PutMouseAt(App.pointerX - half, App.pointerY);

  point.startTransl = static_cast<float>(App.newStartTransl);
  point.endTransl = static_cast<float>(App.newEndTransl);
  point.radius = App.newRadius;
}
