// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/host/headless_test.h"
#include "platform/host/host.h"

namespace {

// A window backend that only counts what reaches it.
int WindowTones = 0;
bool WindowHasDisplay() { return true; }
bool WindowOpen(int, int) { return true; }
void WindowNothing() {}
void WindowDelay(unsigned) {}
void WindowTone(unsigned) { ++WindowTones; }
HostPointer WindowPointer() { return HostPointer{7, 9, true, false}; }
void WindowWarp(int, int) {}

constexpr HostBackend FakeWindow = {
    .hasDisplay = WindowHasDisplay,
    .openTrueColor = WindowOpen,
    .openVga = WindowNothing,
    .closeToText = WindowNothing,
    .poll = WindowNothing,
    .waitRetrace = WindowNothing,
    .delay = WindowDelay,
    .tone = WindowTone,
    .noTone = WindowNothing,
    .shutdown = WindowNothing,
    .readPointer = WindowPointer,
    .warpPointer = WindowWarp,
    .pollKeyboard = WindowNothing,
    .keyTaken = WindowNothing,
};

// Each case runs in a process of its own, so the host starts unchosen in every one.
TEST(Host, WithoutWindowOrScriptHasNoDisplay) {
  HostInit();
  EXPECT_FALSE(HostIsHeadless());
  EXPECT_FALSE(HostHasDisplay());
  EXPECT_FALSE(HostOpenTrueColor(640, 480));
  const HostPointer p = HostReadPointer();
  EXPECT_FALSE(p.left || p.right);
  EXPECT_EQ(HostRecordedTones(), "");
  EXPECT_EQ(HostVirtualClockMs(), 0u);
}

TEST(Host, TakesTheOfferedWindowWhenNoScriptRuns) {
  HostOfferWindow(FakeWindow);
  HostInit();
  EXPECT_FALSE(HostIsHeadless());
  EXPECT_TRUE(HostHasDisplay());
  EXPECT_EQ(HostReadPointer().x, 7);
  HostTone(1000);
  EXPECT_EQ(WindowTones, 1);
}

TEST(Host, AScriptTakesPrecedenceOverTheWindow) {
  WindowTones = 0;
  HostOfferWindow(FakeWindow);
  HostStartHeadlessForTest("wait 5000\n", "");
  HostOfferWindow(FakeWindow);  // a late offer does not take the run from the script
  HostTone(1000);
  HostDelay(60);
  HostNoTone();
  EXPECT_TRUE(HostIsHeadless());
  EXPECT_EQ(WindowTones, 0);
  EXPECT_EQ(HostRecordedTones(), "1000:60");
}

}  // namespace
