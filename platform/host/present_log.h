// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's presents and input events with their monotonic times, kept in memory and
// written at exit, for the benchmarks (QVELOR_PRESENT_LOG). Unset, every call is one test.
#include <cstdint>
#include <string>

enum class LogEvent : char {
  RetracePresent = 'R',  // a present made by a retrace wait
  PollPresent = 'P',     // a present made by a look at the input or a delay
  ButtonDown = 'B',
  KeyDown = 'K',
  Motion = 'M',
  VsyncOn = 'V',       // the renderer was told to present with vsync
  VsyncOff = 'F',      // and without
  VsyncRefused = 'X',  // it cannot: every present goes out at once from now on
};

// Starts recording when path is not empty; the file is written by PresentLogWrite.
void PresentLogStart(const std::string& path);
// The monotonic time in nanoseconds while recording, else 0 (and no clock is read).
uint64_t PresentLogNow();
// An event now; for a present, begunNs is when it began (PresentLogNow), so that its own
// cost is known too.
void PresentLogNote(LogEvent event, uint64_t begunNs = 0);
// One line per event, "R 123456789 120000": its time and for presents how long the present
// took (0 for input), both in nanoseconds; written whole or not at all (staged_files.h);
// false when the file could not be written. Nothing is written when never started.
bool PresentLogWrite();
