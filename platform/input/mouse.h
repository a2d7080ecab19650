// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mouse driver. Coordinates are the driver's units: on the true-colour screen the
// program gives eighths of a pixel; on the 320 x 200 screen the horizontal reading is
// twice the column (0 ... 639) after a reset.
#include <cstdint>

bool MouseReset();
bool MouseDetect();
void MouseShow();
void MouseHide();
void MouseState(uint16_t& x, uint16_t& y, bool& left, bool& right);
bool MouseLeftPressed();
bool MouseRightPressed();
void MouseSetPosition(uint16_t x, uint16_t y);
void MouseSetWindow(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax);
void MouseSetRatio(uint16_t horizontal, uint16_t vertical);
