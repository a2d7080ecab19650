// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/present_pacing.h"

uint64_t NextRetrace(RetraceGrid& grid, uint64_t now, uint64_t period) {
  if (grid.due == 0 || period == 0) {
    grid.due = now + period;
    return grid.due;
  }
  grid.due += period;
  // A wait that begins after ticks have gone by (a pause, a delay between frames) takes the
  // next tick, as a display's retrace keeps its own time whatever the program did meanwhile.
  if (grid.due < now) grid.due += (now - grid.due + period - 1) / period * period;
  return grid.due;
}

void NoteRetraceWait(VsyncPacing& pacing, uint64_t nowMs) {
  pacing.pacing = true;
  pacing.lastRetraceMs = nowMs;
}

bool Paced(const VsyncPacing& pacing, uint64_t nowMs) {
  return pacing.pacing && nowMs >= pacing.lastRetraceMs && nowMs - pacing.lastRetraceMs < PacedHoldMs;
}

void NotePresentTook(VsyncPacing& pacing, bool withVsync, uint64_t tookMs) {
  if (withVsync && tookMs > StalledPresentMs) pacing.stalled = true;
}

void NoteWindowShown(VsyncPacing& pacing) { pacing.stalled = false; }

bool WantsVsync(const VsyncPacing& pacing, PresentCause cause, uint64_t nowMs) {
  if (!pacing.available || pacing.stalled) return false;
  return cause == PresentCause::Retrace || Paced(pacing, nowMs);
}

uint64_t IdleSleepMs(uint64_t eventWaitMs, bool timedYet, uint64_t msSinceTimed, uint64_t idleNetMs) {
  if (timedYet && msSinceTimed < idleNetMs && eventWaitMs > 1) return 1;
  return eventWaitMs;
}
