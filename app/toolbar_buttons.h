// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolbar's buttons as they look: the fifteen 16 x 16 icons with their colour table, and a
// button drawn in one of its four looks, its bevel and its icon. The toolbar and the build's
// icon tool share it.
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

// A button's square in the toolbar: from (App.buttonX[k], Top), Edge pixels a side.
namespace ButtonLayout {
constexpr int Top = 1;
constexpr int Edge = 26;
}  // namespace ButtonLayout

// Draws button k (Command::Exit ... Command::Help, each with icon k) at its place in the
// toolbar; state 0 normal, 1 pointer over it, 2 pressed, 3 not available.
void DrawButtonState(int button, int state);
