// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keyboard, sound and timing: keys as a PC BIOS gives them (character code and scan code)
// through a type-ahead buffer of 15 keys; the PC speaker; waiting in milliseconds.
#include <cstdint>

bool KeyPressed();                   // never waits
uint8_t ReadKey(uint8_t& scanCode);  // waits; returns the first key typed and discards the rest
void WaitForKey();
void Tone(uint16_t frequencyHz);  // sounds until NoTone; 0 Hz is silence
void NoTone();
void Delay(uint16_t delayMs);
