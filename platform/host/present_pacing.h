// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the window's presents wait for the display's vertical blank, and the 1/60 s grid that
// retrace waits keep whatever the display's own rate.
#include <cstdint>

// The grid in ticks of whatever clock the caller counts in; due == 0 means not started.
struct RetraceGrid {
  uint64_t due = 0;
};

// The tick a retrace wait beginning at now waits for: the first tick of the grid, one period
// after another from the first wait, that is not before now. Neither the present nor a late
// wake-up adds to the period, and a wait that comes ticks late (a pause, a delay between
// frames) waits for the next tick only, never catching up with the ones it missed.
uint64_t NextRetrace(RetraceGrid& grid, uint64_t now, uint64_t period);

enum class PresentCause { Retrace, Poll };

struct VsyncPacing {
  bool available = true;  // false once the renderer refused vsync: presents stay as they are
  bool on = false;        // what the renderer was last told
  bool pacing = false;    // a retrace wait has happened since the window opened
  bool stalled = false;   // a present with vsync blocked far longer than a refresh
  uint64_t lastRetraceMs = 0;
};

// A pacing loop draws its next picture right after a retrace wait, so a present coming from a
// poll or a delay this soon after one belongs to the loop (a playback delay, a slow frame) and
// waits for the blank too. Later presents come from computing, dragging, typing: they must not
// block for a refresh period.
constexpr uint64_t PacedHoldMs = 34;  // two periods of 1/60 s

void NoteRetraceWait(VsyncPacing& pacing, uint64_t nowMs);
// Whether the program is pacing itself on retrace waits now (within PacedHoldMs of one).
bool Paced(const VsyncPacing& pacing, uint64_t nowMs);
// Some drivers hold a present with vsync back for as long as the window cannot be seen
// (minimised, covered): one that blocks longer than this gives vsync up until the window is
// shown again, so that playback behind another window still keeps its time.
constexpr uint64_t StalledPresentMs = 50;  // three periods of 1/60 s

void NotePresentTook(VsyncPacing& pacing, bool withVsync, uint64_t tookMs);
void NoteWindowShown(VsyncPacing& pacing);
// Whether the present about to be made should wait for the vertical blank.
bool WantsVsync(const VsyncPacing& pacing, PresentCause cause, uint64_t nowMs);

// The longest a look at the input that found nothing may sleep, waiting for an event.
// eventWaitMs: the sleep until a pending change may be presented, or the idle net. A program
// that timed itself (a delay, a retrace wait) within the last idle net runs a clock of its
// own, such as playback's pause of ten looks at the keyboard and ten delays of 40 ms: there a
// look sleeps a millisecond at most, so that the loop keeps its time.
uint64_t IdleSleepMs(uint64_t eventWaitMs, bool timedYet, uint64_t msSinceTimed, uint64_t idleNetMs);
