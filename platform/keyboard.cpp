// SPDX-License-Identifier: GPL-3.0-or-later
// The BIOS type-ahead buffer, the speaker and the wait service, over the host.
#include "platform/keyboard.h"

#include <array>

#include "platform/host/host.h"
#include "platform/host/key_buffer.h"

namespace {

// A BIOS buffer has 16 slots and keeps one free to tell full from empty.
constexpr int BufferKeys = 15;

struct Slot {
  uint8_t character = 0;
  uint8_t scan = 0;
};

std::array<Slot, BufferKeys> Buffer;
int Head = 0;
int Count = 0;

}  // namespace

void KeyboardInit() {
  Head = 0;
  Count = 0;
}

bool KeyboardPush(uint8_t character, uint8_t scanCode) {
  if (Count == BufferKeys) return false;
  Buffer[(Head + Count) % BufferKeys] = Slot{character, scanCode};
  ++Count;
  return true;
}

int KeyboardCount() { return Count; }

uint16_t SpeakerDivisor(unsigned frequencyHz) {
  if (frequencyHz == 0) return 0;
  // Below about 18 Hz the divisor no longer fits the timer's 16 bits: the lowest tone it has.
  const unsigned divisor = 1193180u / frequencyHz;
  return static_cast<uint16_t>(divisor > 0xFFFF ? 0xFFFF : (divisor == 0 ? 1 : divisor));
}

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
  return Count > 0;
}

uint8_t ReadKey(uint8_t& scanCode) {
  while (Count == 0) HostPollKeyboard();
  const Slot first = Buffer[Head];
  // Head := tail: every key typed after the first is thrown away.
  Head = 0;
  Count = 0;
  HostKeyTaken();
  scanCode = first.scan;
  return first.character;
}

void WaitForKey() {
  while (!KeyPressed()) Delay(50);
  uint8_t scan = 0;
  ReadKey(scan);
}

void Delay(uint16_t delayMs) { HostDelay(delayMs); }
