// SPDX-License-Identifier: GPL-3.0-or-later
// The retrace grid and which presents wait for the display's blank.
#include "platform/host/present_pacing.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t Period = 16666666;  // 1/60 s in nanoseconds

// Late wake-ups and slow presents must not add up: the n-th retrace is due n periods after the
// first, however late each wait began within its period.
TEST(RetraceGrid, KeepsItsPhaseWhateverEachWaitCosts) {
  RetraceGrid grid;
  const uint64_t first = 1000000000;
  uint64_t due = NextRetrace(grid, first, Period);
  EXPECT_EQ(due, first + Period);
  for (uint64_t n = 2; n <= 600; ++n) {
    const uint64_t lateness = (n * 7919) % Period;  // up to a whole period after the last due tick
    due = NextRetrace(grid, due + lateness, Period);
    ASSERT_EQ(due, first + n * Period) << n;
  }
}

// A frame that waits after a delay of its own (playback's delay setting) or a pause waits for
// the next tick of the grid, as for a display's retrace: a 25 ms delay makes two periods a
// frame, not the delay and a whole period more.
TEST(RetraceGrid, AfterADelayOrAPauseWaitsForTheNextTickOnly) {
  struct Case {
    uint64_t lateBy;  // after the last due tick
    uint64_t due;     // of the next wait, from the last due tick
  };
  // A whole period late is still on the grid: that retrace is due at once.
  for (const Case& c : {Case{Period, Period}, Case{Period + 1, 2 * Period}, Case{25000000, 2 * Period},
                        Case{400000000, 25 * Period}}) {
    RetraceGrid grid;
    const uint64_t last = NextRetrace(grid, 5000000000, Period);
    EXPECT_EQ(NextRetrace(grid, last + c.lateBy, Period), last + c.due) << c.lateBy;
  }
}

TEST(VsyncPacing, RetracePresentsWaitForTheBlankOtherPresentsOnlyRightAfterOne) {
  struct Case {
    bool retraceSeen;
    uint64_t msAfterRetrace;
    PresentCause cause;
    bool available;
    bool vsync;
  };
  const Case cases[] = {
      {false, 0, PresentCause::Retrace, true, true},
      {false, 0, PresentCause::Poll, true, false},  // computing, dragging: never blocked
      {true, 0, PresentCause::Poll, true, true},    // a playback delay presents the frame it drew
      {true, 17, PresentCause::Poll, true, true},
      {true, PacedHoldMs - 1, PresentCause::Poll, true, true},
      {true, PacedHoldMs, PresentCause::Poll, true, false},  // the loop has ended
      {true, 5000, PresentCause::Poll, true, false},
      {true, 5000, PresentCause::Retrace, true, true},
      {true, 0, PresentCause::Retrace, false, false},  // a renderer without vsync
      {true, 0, PresentCause::Poll, false, false},
  };
  for (const Case& c : cases) {
    VsyncPacing pacing;
    pacing.available = c.available;
    const uint64_t retraceMs = 90000;
    if (c.retraceSeen) NoteRetraceWait(pacing, retraceMs);
    EXPECT_EQ(Paced(pacing, retraceMs + c.msAfterRetrace), c.retraceSeen && c.msAfterRetrace < PacedHoldMs);
    EXPECT_EQ(WantsVsync(pacing, c.cause, retraceMs + c.msAfterRetrace), c.vsync)
        << c.retraceSeen << " " << c.msAfterRetrace << " " << static_cast<int>(c.cause) << " " << c.available;
  }
}

// A driver that holds presents back while the window is hidden must not stop playback's clock.
TEST(VsyncPacing, APresentThatStalledGivesVsyncUpUntilTheWindowIsShown) {
  struct Case {
    bool withVsync;
    uint64_t tookMs;
    bool vsyncAfter;
  };
  for (const Case& c : {Case{true, 16, true}, Case{true, StalledPresentMs, true}, Case{true, StalledPresentMs + 1, false},
                        Case{true, 1000, false}, Case{false, 1000, true}}) {
    VsyncPacing pacing;
    NotePresentTook(pacing, c.withVsync, c.tookMs);
    EXPECT_EQ(WantsVsync(pacing, PresentCause::Retrace, 0), c.vsyncAfter) << c.withVsync << " " << c.tookMs;
    NoteWindowShown(pacing);
    EXPECT_TRUE(WantsVsync(pacing, PresentCause::Retrace, 0)) << c.withVsync << " " << c.tookMs;
  }
}

// Playback's pause looks at the keyboard between its delays: a look that slept until the next
// event there would stretch the 400 ms pause to seconds. At the toolbar it should sleep.
TEST(IdleSleep, ShortOnlyWhileTheProgramKeepsItsOwnTime) {
  struct Case {
    uint64_t eventWaitMs;
    bool timedYet;
    uint64_t msSinceTimed;
    uint64_t sleepMs;
  };
  const Case cases[] = {
      {100, false, 0, 100},  // never timed itself: waiting at the toolbar
      {100, true, 0, 1},     // right after a delay
      {100, true, 99, 1},
      {100, true, 100, 100},  // the loop has ended
      {100, true, 100000, 100},
      {7, true, 0, 1},  // a pending present is due sooner, still only a millisecond
      {1, true, 0, 1},
      {0, true, 0, 0},
      {0, false, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IdleSleepMs(c.eventWaitMs, c.timedYet, c.msSinceTimed, 100), c.sleepMs)
        << c.eventWaitMs << " " << c.timedYet << " " << c.msSinceTimed;
}

}  // namespace
