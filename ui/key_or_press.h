// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one wait for a key or a mouse press, shared by the dialogs on the work screen and by the
// file selector's screen. It needs nothing but the keyboard, so the selector can use it without
// reaching up into the dialogs.
#include "platform/input/keyboard_sound.h"

enum class KeyOrPress { Key, Press };

// Looks at the keyboard, then at the mouse, in turns, until a key waits in the type-ahead buffer
// (Key: the key is left there for the caller) or a reading shows a press (Press). `pressed` is
// what the caller's own last reading showed; `readPress` takes the next reading, in the way of
// the screen the caller is on, and tells whether it shows a press. A key found in the same turn
// as a press wins, and the press is still down when the caller gets the key.
inline KeyOrPress AwaitKeyOrPress(bool pressed, bool (*readPress)()) {
  while (!KeyPressed()) {
    if (pressed) return KeyOrPress::Press;
    pressed = readPress();
  }
  return KeyOrPress::Key;
}
