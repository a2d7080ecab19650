// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is on the monitor: the drawing units write here, the host presents and snaps it.
#include <array>
#include <cstdint>
#include <vector>

enum class ScreenMode { Text, TrueColor, Vga };

struct ScreenState {
  ScreenMode mode = ScreenMode::Text;
  int width = 0;   // visible true-colour size; the surface has one guard column and row more
  int height = 0;
  std::vector<uint32_t> trueColor;  // (width + 1) * (height + 1), blue | green << 8 | red << 16
  std::array<uint8_t, 320 * 200> vga{};
  std::array<std::array<uint8_t, 3>, 256> palette{};  // red, green, blue, 6-bit DAC values
  uint64_t changes = 0;  // bumped by every drawing operation, so the host presents only news
};

ScreenState& Screen();

// Sizes the true-colour surface to width x height plus its guard column and row, all black.
// Leaves the mode alone: the kit's mode switch and in-process tests both start here.
void ResetTrueColorSurface(int width, int height);
