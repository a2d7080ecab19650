// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC speaker's timer, from which the window backend makes its square wave.
#include <cstdint>

// The timer divisor the speaker would be programmed with (1193 for 1000 Hz), 0 for 0 Hz.
uint16_t SpeakerDivisor(unsigned frequencyHz);
