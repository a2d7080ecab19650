// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window backend's sound: the PC speaker, a square wave from the speaker timer's divisor.
#include <cstdint>

// The timer divisor the speaker would be programmed with (1193 for 1000 Hz), 0 for 0 Hz.
uint16_t SpeakerDivisor(unsigned frequencyHz);

namespace SdlAudio {

// The sound device is opened at the first tone; a machine without one stays silent.
void Tone(unsigned frequencyHz);
void NoTone();
void Close();

}  // namespace SdlAudio
