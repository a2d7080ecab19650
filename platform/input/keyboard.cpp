// SPDX-License-Identifier: GPL-3.0-or-later
// The BIOS keyboard services over the host.
#include "platform/input/keyboard.h"

#include "platform/host/host.h"
#include "platform/host/key_buffer.h"
#include "platform/sound_timing.h"

// Both waits poll the host between looks at the key buffer, so a key typed meanwhile can arrive
// there.
bool KeyPressed() {
  HostPollKeyboard();
  return KeyBufferCount() > 0;
}

uint8_t ReadKey(uint8_t& scanCode) {
  while (KeyBufferCount() == 0) HostPollKeyboard();
  uint8_t character = 0;
  KeyBufferTakeFirst(character, scanCode);
  HostKeyTaken();
  return character;
}

// The key is taken too, so a later ReadKey does not return it.
void WaitForKey() {
  while (!KeyPressed()) Delay(50);
  uint8_t scan = 0;
  ReadKey(scan);
}
