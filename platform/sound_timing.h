// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound and timing, as the program makes its beeps: the PC speaker's tone and the wait in
// milliseconds.
#include <cstdint>

void Tone(uint16_t frequencyHz);  // sounds until NoTone; 0 Hz is silence
void NoTone();
void Delay(uint16_t delayMs);
