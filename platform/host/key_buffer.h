// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The BIOS type-ahead buffer as an event queue between the hosts and the keyboard unit: the
// hosts put keys in, the keyboard unit takes them out, and the buffer itself calls nothing.
#include <cstdint>

// Empties the buffer.
void KeyBufferClear();
// False when the buffer already holds its 15 keys: the key is dropped, as a BIOS drops it.
bool KeyBufferPush(uint8_t character, uint8_t scanCode);
int KeyBufferCount();
// The first key typed; every key typed after it is thrown away. False when the buffer is empty.
bool KeyBufferTakeFirst(uint8_t& character, uint8_t& scanCode);
