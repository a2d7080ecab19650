// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sdl_pacing.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/host/present_pacing.h"
#include "platform/host/sdl_input.h"
#include "platform/host/sdl_video.h"
#include "platform/screen/screen_state.h"

namespace SdlPacing {
namespace {

constexpr Uint32 FrameMs = 16;  // about 60 presents a second at most

// The longest a look at the input sleeps while nothing happens: the program has no clock of
// its own to serve, so this is only a safety net against events that never wake the wait.
constexpr Uint32 IdleWaitMs = 100;

// The retrace grid, and when the program last waited on it or on a delay.
struct WaitClock {
  RetraceGrid retrace;  // in performance-counter ticks
  uint64_t polledChanges = ~0ull;  // the screen's change count at the last poll
  bool timedYet = false;
  Uint64 lastTimedMs = 0;  // the end of the last delay or retrace wait
};

// One program's clock per process, as its window is one.
WaitClock Clock;

Uint64 RetracePeriod() { return SDL_GetPerformanceFrequency() / 60; }

// Whether a change still to be shown may go out from a poll or a delay. While the program
// paces itself on retrace waits it goes out on the grid's next tick, as a retrace wait would
// have shown it (playback's last frame of a pass is shown by the pause's first delay);
// otherwise at most every FrameMs, so that drawing is not slowed by presenting.
bool PresentDue(Uint64 nowMs) {
  if (SdlVideo::PacedByRetraceWaits(nowMs)) return SDL_GetPerformanceCounter() >= Clock.retrace.due + RetracePeriod();
  return nowMs - SdlVideo::LastPresentMs() >= FrameMs;
}

}  // namespace

void Poll() {
  const bool events = SdlInput::PumpEvents();
  const uint64_t changes = Screen().changes;
  const bool drawing = changes != Clock.polledChanges;
  Clock.polledChanges = changes;
  const Uint64 now = SDL_GetTicks64();
  if (SdlVideo::NeedsPresent() && PresentDue(now)) SdlVideo::Present(PresentCause::Poll);
  if (events || drawing) return;
  // Nothing happened: sleep until an event arrives, or until a change still to be shown may
  // be presented. The event stays queued for the next pump.
  Uint64 timeout = IdleWaitMs;
  if (SdlVideo::NeedsPresent())
    timeout = std::min<Uint64>(FrameMs - std::min<Uint64>(now - SdlVideo::LastPresentMs(), FrameMs), IdleWaitMs);
  timeout = IdleSleepMs(timeout, Clock.timedYet, now - Clock.lastTimedMs, IdleWaitMs);
  if (timeout > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout));
}

// A fixed grid of 1/60 s on the performance counter, whatever the display's rate; the present
// then waits for the display's blank where the renderer can, so that the picture never tears.
void WaitRetrace() {
  SdlInput::PumpEvents();
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 due = NextRetrace(Clock.retrace, SDL_GetPerformanceCounter(), RetracePeriod());
  for (Uint64 now; (now = SDL_GetPerformanceCounter()) < due;) {
    const Uint64 leftMs = (due - now) * 1000 / frequency;
    // Sleep while more than a millisecond is left, then give the rest away in slices.
    SDL_Delay(leftMs > 1 ? static_cast<Uint32>(std::min<Uint64>(leftMs - 1, 2)) : 0);
    SdlInput::PumpEvents();
  }
  if (SdlVideo::NeedsPresent()) SdlVideo::Present(PresentCause::Retrace);
  else SdlVideo::CountAsPresented(SDL_GetTicks64());
  Clock.lastTimedMs = SDL_GetTicks64();
  Clock.timedYet = true;
  SdlVideo::NoteRetraceWaited(Clock.lastTimedMs);
}

void Delay(unsigned delayMs) {
  const Uint64 end = SDL_GetTicks64() + delayMs;
  for (Uint64 now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
    SdlInput::PumpEvents();
    if (SdlVideo::NeedsPresent() && PresentDue(now)) SdlVideo::Present(PresentCause::Poll);
    SDL_Delay(static_cast<Uint32>(std::min<Uint64>(end - now, 1)));
  }
  Clock.lastTimedMs = SDL_GetTicks64();
  Clock.timedYet = true;
}

}  // namespace SdlPacing
