// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless backend: script input, a virtual clock, recorded tones, no window.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_backend.h"
#include "platform/host/script.h"

namespace Headless {

// Relative snapshot names are taken from snapDir.
void Start(std::vector<ScriptEvent> events, const std::string& snapDir);
// Called with the message instead of printing it when the run ends by the script.
void SetEndHandler(void (*handler)(const std::string& message));
// Moves the virtual clock and lets the script go on.
void Step(unsigned elapsedMs);
HostPointer ReadPointer();
void WarpPointer(int x, int y);
void PollKeyboard();
void KeyTaken();
void Tone(unsigned frequencyHz);
void NoTone();
std::string RecordedTones();
uint64_t ClockMs();
// The table HostInit chooses while a script runs.
const HostBackend& Backend();

}  // namespace Headless
