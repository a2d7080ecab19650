// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolbar's fifteen 16 x 16 icons and their colour table.
#include <cstdint>

constexpr int IconCount = 15;
constexpr int IconEdge = 16;
constexpr int IconColourCount = 28;

struct IconRgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// Colour index of pixel (row, column) of icon 1 ... 15, row 0 on top; 0 is transparent.
// Anything outside the icons reads as transparent.
uint8_t IconPixel(int icon, int row, int column);
// The colour of index 0 ... 27 (index 0 is never drawn).
IconRgb IconColour(int index);
