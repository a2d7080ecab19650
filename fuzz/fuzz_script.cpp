// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the headless backend's script parser: the input is the script text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  if (!ParseScript(text, events, error)) {
    // A refusal names its line, which the runner prints as it is.
    if (error.rfind("script line ", 0) != 0) __builtin_trap();
    return 0;
  }
  if (!error.empty()) __builtin_trap();
  // What the backend relies on: lines in order, one key a key event, a type-ahead that fits
  // the BIOS buffer, waits inside their bound.
  int line = 1;
  for (const ScriptEvent& e : events) {
    if (e.line < line) __builtin_trap();
    line = e.line;
    switch (e.op) {
      case ScriptOp::Key:
        if (e.keys.size() != 1) __builtin_trap();
        break;
      case ScriptOp::TypeAhead:
        if (e.keys.empty() || e.keys.size() > 15) __builtin_trap();
        break;
      case ScriptOp::Wait:
        if (e.ms > 3600000) __builtin_trap();
        break;
      case ScriptOp::Snap:
        if (e.file.empty()) __builtin_trap();
        break;
      default:
        if (!e.keys.empty()) __builtin_trap();
        break;
    }
  }
  return 0;
}
