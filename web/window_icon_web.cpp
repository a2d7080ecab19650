// SPDX-License-Identifier: GPL-3.0-or-later
// A page has no window icon: the tab shows the page's own. One clear pixel serves the window
// backend's call.
#include "platform/host/window_icon.h"

extern const int WindowIconEdge = 1;
extern const unsigned char WindowIconRgba[] = {0, 0, 0, 0};
