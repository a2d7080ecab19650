// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/screen_state.h"

#include <cstddef>

// Keeps the one shared screen, built on the first call, and resizes its surface: 640 x 480 stores
// 641 * 481 black pixels.
ScreenState& Screen() {
  static ScreenState state;
  return state;
}

void ResetTrueColorSurface(int width, int height) {
  ScreenState& s = Screen();
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  s.width = width;
  s.height = height;
  s.trueColor.assign(static_cast<size_t>(width + 1) * static_cast<size_t>(height + 1), 0u);
  ++s.changes;
}
