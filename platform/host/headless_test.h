// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What in-process tests ask of the host: the headless backend started on a script text, a
// look at the host by itself, and what the backend recorded. The program never calls these.
#include <cstdint>
#include <string>

// Runs the headless backend on this script text (the same language as a QVELOR_SCRIPT file),
// relative snapshot names taken from workDir; the key buffer and the mouse driver start empty.
void HostStartHeadlessForTest(const std::string& scriptText, const std::string& workDir);
// When the script has ended or is stuck, the handler gets the message the runner would print,
// instead of the process ending; a handler that returns ends it after all.
using ScriptEndHandler = void (*)(const std::string& message);
void HostSetScriptEndHandlerForTest(ScriptEndHandler handler);
// Tones the headless backend recorded so far, as "frequency:durationMs" in order, separated by
// blanks ("1000:60 666:60"); a silence is not listed. Empty while no script runs.
std::string HostRecordedTones();
// Virtual milliseconds since the headless backend started (0 while no script runs).
uint64_t HostVirtualClockMs();
// True while the headless backend runs.
bool HostIsHeadless();
// A look at the host that reads no input: the backend pumps its events and presents the screen
// when it changed, sleeping briefly when nothing happened (headless, one step of the script).
void HostPoll();
