// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The type-ahead buffer's door for the hosts: they put the keys in, the program takes them out.
#include <cstdint>

// Empties the buffer.
void KeyboardInit();
// False when the buffer already holds its 15 keys: the key is dropped, as a BIOS drops it.
bool KeyboardPush(uint8_t character, uint8_t scanCode);
int KeyboardCount();
// The timer divisor the speaker would be programmed with (1193 for 1000 Hz), 0 for 0 Hz.
uint16_t SpeakerDivisor(unsigned frequencyHz);
