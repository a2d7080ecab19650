// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mouse driver's own arrow, drawn by the host over the 320 x 200 screen it presents.
#include <cstdint>

// Draws the arrow with its tip at (column, row) into an xRGB picture of width x height.
void DrawDriverPointer(uint32_t* pixels, int width, int height, int column, int row);
