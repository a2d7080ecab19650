// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/frame_size.h"

#include "app/app_state.h"

void SetFrameSize() {
  // Also catches 0, which would otherwise be a divisor below.
  if (App.displayScale <= 1) {
    App.frameWidth = App.imageWidth;
    App.frameHeight = App.imageHeight;
  } else {
    // Integer division drops the remainder: 641 pixels at scale 2 give 320, and a side shorter
    // than the divisor gives 0.
    App.frameWidth = App.imageWidth / App.displayScale;
    App.frameHeight = App.imageHeight / App.displayScale;
  }
}

int SourceScale() { return App.displayScale == 0 ? 1 : App.displayScale; }
