// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pure conversions between the host's pointer pixels, the mouse driver's units and the window.
#include "platform/screen/screen_state.h"

struct MouseRange {
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct MouseDefaults {
  MouseRange range;
  int x = 0, y = 0;
};

// What a reset gives on each screen: 320 x 200 (and the text screen) x 0...639, y 0...199 at
// (320, 100); the true-colour screen eighths of a pixel, 0...(W-1)*8 by 0...(H-1)*8, centred.
MouseDefaults MouseDefaultsFor(ScreenMode mode, int width, int height);
// A pixel of the screen shown in driver units: true colour pixel*8; 320 x 200 column*2, row.
void MouseUnitsFromPixel(ScreenMode mode, int px, int py, int& ux, int& uy);
void MousePixelFromUnits(ScreenMode mode, int ux, int uy, int& px, int& py);
int ClampToRange(int value, int low, int high);

// Where a source of srcW x srcH shown at the aspect aspectW:aspectH lands, centred and as
// large as fits, in an output of outW x outH.
struct FitRect {
  int x = 0, y = 0, w = 1, h = 1;
};
FitRect FitInto(int outW, int outH, int aspectW, int aspectH);
// The one limit on the window: at most 8192 pixels a side. A window the host cannot make
// would otherwise read as a screen mode the machine lacks.
inline constexpr int MaxWindowSide = 8192;
// The window scale asked for by the setting, held to windows of at most MaxWindowSide.
int UsableWindowScale(int requested, int logicalW, int logicalH);
// That scale held to the desktop's usable area as well (at least 1), so that the window and
// its title bar stay on the desktop; a desktop of unknown size (0) holds nothing.
int DesktopWindowScale(int requested, int logicalW, int logicalH, int usableW, int usableH);
// A true-colour screen of srcW x srcH in an output of outW x outH: the largest whole multiple
// that fits, centred with bars, so that every screen pixel covers as many output pixels as
// its neighbours (a dithered pattern shows no moire); FitInto's box when not even 1x fits.
FitRect FitWholeMultiple(int outW, int outH, int srcW, int srcH);
// The source pixel under an output position, clamped to the source.
void SourcePixelAt(const FitRect& rect, int srcW, int srcH, int outX, int outY, int& px, int& py);
// The output position at the centre of a source pixel.
void OutputPointOf(const FitRect& rect, int srcW, int srcH, int px, int py, int& outX, int& outY);

// One host button as the driver's readings see it. The host may deliver a press and its
// release between two readings (a quick tap, a click while the program was busy drawing);
// the press is then held for one reading and the release shown by the next, so no click is lost.
struct ButtonLatch {
  bool held = false;
  bool unseen = false;          // pressed since the last reading
  bool releasePending = false;  // released before any reading saw the press
};
void LatchPress(ButtonLatch& latch);
void LatchRelease(ButtonLatch& latch);
// The state one reading sees.
bool LatchRead(ButtonLatch& latch);
