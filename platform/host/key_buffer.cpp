// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/key_buffer.h"

#include <array>

namespace {

// A BIOS buffer has 16 slots and keeps one free to tell full from empty.
constexpr int BufferKeys = 15;

struct Slot {
  uint8_t character = 0;
  uint8_t scan = 0;
};

// One buffer for the whole process, as the BIOS has one: the hosts fill it from their event
// pumps and the keyboard unit empties it, with no handle passed between them.
std::array<Slot, BufferKeys> Buffer;
int Head = 0;
int Count = 0;

}  // namespace

void KeyBufferClear() {
  Head = 0;
  Count = 0;
}

bool KeyBufferPush(uint8_t character, uint8_t scanCode) {
  if (Count == BufferKeys) return false;
  Buffer[(Head + Count) % BufferKeys] = Slot{character, scanCode};
  ++Count;
  return true;
}

int KeyBufferCount() { return Count; }

bool KeyBufferTakeFirst(uint8_t& character, uint8_t& scanCode) {
  if (Count == 0) return false;
  const Slot first = Buffer[Head];
  // Head := tail.
  Head = 0;
  Count = 0;
  character = first.character;
  scanCode = first.scan;
  return true;
}
