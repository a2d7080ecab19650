// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playing the computed sequence back on the screen.
#include <cstdint>

// Command 12: the stored frames back and forth until Enter or Esc, "+" slower, "-" faster.
void PlaySequence();
// Copies stored frame j + 1 to the screen at the frame offsets.
void ShowFrame(int frameIndex);

// The playback state the keys change; exposed so that the key rules can be checked alone.
struct PlaybackControl {
  uint16_t delayMs = 0;  // 0 ... 1000 in steps of 25
  bool stop = false;
};
// Acts on one key character: Enter or Esc stop, "+" and "-" change the delay.
void ApplyPlaybackKey(uint8_t key, PlaybackControl& control);
