// SPDX-License-Identifier: GPL-3.0-or-later
// The BIOS keyboard services, the speaker and the wait service, over the host.
#include "platform/input/keyboard_sound.h"

#include "platform/host/host.h"
#include "platform/host/key_buffer.h"

void Tone(uint16_t frequencyHz) {
  // A divisor from 0 Hz would be a division by zero: that "tone" is silence.
  if (frequencyHz == 0) {
    HostNoTone();
    return;
  }
  HostTone(frequencyHz);
}

void NoTone() { HostNoTone(); }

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

void WaitForKey() {
  while (!KeyPressed()) Delay(50);
  uint8_t scan = 0;
  ReadKey(scan);
}

void Delay(uint16_t delayMs) { HostDelay(delayMs); }
