// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys as a PC BIOS gives them (character code and scan code) through a type-ahead
// buffer of 15 keys.
#include <cstdint>

bool KeyPressed();                   // never waits
uint8_t ReadKey(uint8_t& scanCode);  // waits; returns the first key typed and discards the rest
void WaitForKey();
