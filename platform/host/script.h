// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless backend's input script: parsed into one event per effect, in order.
#include <string>
#include <vector>

#include "platform/host/key_codes.h"

enum class ScriptOp { Move, Down, Up, Key, TypeAhead, Wait, Snap, Close };

struct ScriptEvent {
  ScriptOp op = ScriptOp::Wait;
  int line = 0;            // the script line it came from, counted from 1
  int x = 0, y = 0;        // Move: pixel of the screen shown
  bool right = false;      // Down, Up: the right button instead of the left
  std::vector<BiosKey> keys;  // Key: one key; TypeAhead: all keys that enter the buffer together
  unsigned ms = 0;         // Wait
  std::string file;        // Snap
};

// False with a message naming the line when a line cannot be read; events are then partial.
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
