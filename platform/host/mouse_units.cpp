// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/mouse_units.h"

#include <algorithm>

MouseDefaults MouseDefaultsFor(ScreenMode mode, int width, int height) {
  MouseDefaults d;
  if (mode == ScreenMode::TrueColor && width > 0 && height > 0) {
    // The last pixel's unit is the upper bound: 640 x 480 gives 0...5112 by 0...3832, and 5112 / 8
    // is column 639.
    d.range = MouseRange{0, 0, (width - 1) * 8, (height - 1) * 8};
    // Halving comes before scaling so that the start is a whole pixel: a width of 641 gives 320 *
    // 8 = 2560, not 2564.
    d.x = width / 2 * 8;
    d.y = height / 2 * 8;
  } else {
    d.range = MouseRange{0, 0, 639, 199};
    d.x = 320;
    d.y = 100;
  }
  return d;
}

void MouseUnitsFromPixel(ScreenMode mode, int px, int py, int& ux, int& uy) {
  if (mode == ScreenMode::TrueColor) {
    ux = px * 8;
    uy = py * 8;
  } else {
    ux = px * 2;
    uy = py;
  }
}

void MousePixelFromUnits(ScreenMode mode, int ux, int uy, int& px, int& py) {
  if (mode == ScreenMode::TrueColor) {
    // The division drops the remainder, so units 8 to 15 all name pixel 1; pixel to units and back
    // is exact, units to pixel and back is not.
    px = ux / 8;
    py = uy / 8;
  } else {
    px = ux / 2;
    py = uy;
  }
}

// When low exceeds high, low wins, because the maximum is applied last.
int ClampToRange(int value, int low, int high) { return std::max(low, std::min(value, high)); }

FitRect FitInto(int outW, int outH, int aspectW, int aspectH) {
  FitRect r;
  // A side of zero or less gives the default 1 x 1 box, which SourcePixelAt can still divide by.
  if (outW <= 0 || outH <= 0 || aspectW <= 0 || aspectH <= 0) return r;
  // Widest box of the aspect that fits: limited by the width or by the height.
  if (static_cast<long long>(outW) * aspectH <= static_cast<long long>(outH) * aspectW) {
    r.w = outW;
    r.h = std::max(1, static_cast<int>(static_cast<long long>(outW) * aspectH / aspectW));
  } else {
    r.h = outH;
    // For 4:3 in 1920 x 1080 the height limits: 1080 * 4 / 3 = 1440 wide, with bars of 240 at each
    // side.
    r.w = std::max(1, static_cast<int>(static_cast<long long>(outH) * aspectW / aspectH));
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

int UsableWindowScale(int requested, int logicalW, int logicalH) {
  // The 1 keeps the division below from meeting zero. For 640 x 480 the limit is 8192 / 640 = 12.
  const int side = std::max({logicalW, logicalH, 1});
  return ClampToRange(requested, 1, std::max(1, MaxWindowSide / side));
}

int DesktopWindowScale(int requested, int logicalW, int logicalH, int usableW, int usableH) {
  const int scale = UsableWindowScale(requested, logicalW, logicalH);
  if (usableW <= 0 || usableH <= 0 || logicalW <= 0 || logicalH <= 0) return scale;
  return std::min(scale, std::max(1, std::min(usableW / logicalW, usableH / logicalH)));
}

FitRect FitWholeMultiple(int outW, int outH, int srcW, int srcH) {
  if (srcW <= 0 || srcH <= 0) return FitInto(outW, outH, srcW, srcH);
  // The tighter side decides: 640 x 480 in 1920 x 1080 allows 3 across but 2 down, so 1280 x 960
  // at (320, 60).
  const int k = std::min(outW / srcW, outH / srcH);
  if (k < 1) return FitInto(outW, outH, srcW, srcH);
  FitRect r;
  r.w = k * srcW;
  r.h = k * srcH;
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

void SourcePixelAt(const FitRect& rect, int srcW, int srcH, int outX, int outY, int& px, int& py) {
  const long long dx = static_cast<long long>(outX - rect.x) * srcW;
  const long long dy = static_cast<long long>(outY - rect.y) * srcH;
  px = ClampToRange(static_cast<int>(dx >= 0 ? dx / rect.w : -1), 0, srcW - 1);
  py = ClampToRange(static_cast<int>(dy >= 0 ? dy / rect.h : -1), 0, srcH - 1);
}

void OutputPointOf(const FitRect& rect, int srcW, int srcH, int px, int py, int& outX, int& outY) {
  // Doubling keeps the half pixel in whole numbers: pixel 3 of 320 shown 640 wide lands at 7 * 640
  // / 640 = 7, which SourcePixelAt maps back to 3.
  outX = rect.x + static_cast<int>((static_cast<long long>(px) * 2 + 1) * rect.w / (2LL * srcW));
  outY = rect.y + static_cast<int>((static_cast<long long>(py) * 2 + 1) * rect.h / (2LL * srcH));
}

void LatchPress(ButtonLatch& latch) {
  latch.held = true;
  latch.unseen = true;
  // A new press before the reading cancels the waiting release, since the button is down again.
  latch.releasePending = false;
}

void LatchRelease(ButtonLatch& latch) {
  if (latch.unseen) latch.releasePending = true;
  else latch.held = false;
}

bool LatchRead(ButtonLatch& latch) {
  // Taken before the pending release is applied: after a quick tap this reading returns true and
  // the next false.
  const bool state = latch.held;
  latch.unseen = false;
  if (latch.releasePending) {
    latch.held = false;
    latch.releasePending = false;
  }
  return state;
}
