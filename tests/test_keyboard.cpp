// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/host/headless_test.h"
#include "platform/host/host.h"
#include "platform/host/key_buffer.h"
#include "platform/host/sdl_audio.h"
#include "platform/input/keyboard_sound.h"

namespace {

// A script that stays busy long enough for any of these tests, so the run never ends on them.
constexpr const char* QuietScript = "wait 3600000\n";

// Key buffer, virtual clock and tone record belong to the host, not to the fixture, so each test
// starts the host anew; the exact key counts and tone strings below rely on that.
class Keyboard : public testing::Test {
 protected:
  void SetUp() override { HostStartHeadlessForTest(QuietScript, ""); }
};

TEST_F(Keyboard, ReadKeyReturnsTheFirstKeyAndThrowsAwayTheRest) {
  ASSERT_TRUE(KeyBufferPush('a', 0x1E));
  ASSERT_TRUE(KeyBufferPush('b', 0x30));
  ASSERT_TRUE(KeyBufferPush(0xE0, 0x48));
  EXPECT_TRUE(KeyPressed());
  uint8_t scan = 0;
  EXPECT_EQ(ReadKey(scan), 'a');
  EXPECT_EQ(scan, 0x1E);
  EXPECT_FALSE(KeyPressed());
}

// A full buffer refuses the new key and keeps the old ones: after the failed push of 'z' the first
// key read is still 'a'.
TEST_F(Keyboard, BufferHoldsFifteenKeysAndDropsTheSixteenth) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(KeyBufferPush(static_cast<uint8_t>('a' + i), 0)) << i;
  EXPECT_FALSE(KeyBufferPush('z', 0x2C));
  EXPECT_EQ(KeyBufferCount(), 15);
  uint8_t scan = 0;
  EXPECT_EQ(ReadKey(scan), 'a');
  // Once read empty, the buffer takes keys again from its start.
  EXPECT_TRUE(KeyBufferPush('q', 0x10));
  EXPECT_EQ(ReadKey(scan), 'q');
  EXPECT_EQ(scan, 0x10);
}

// Forty rounds are well over twice the fifteen keys the buffer holds. Round 0 also shows that a
// key whose character is 0 counts as a key.
TEST_F(Keyboard, BufferWrapsAroundWhenKeysComeAndGo) {
  uint8_t scan = 0;
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(KeyBufferPush(static_cast<uint8_t>(round), static_cast<uint8_t>(round + 1)));
    ASSERT_EQ(ReadKey(scan), round);
    ASSERT_EQ(scan, round + 1);
  }
}

// The charge lets a loop that does nothing but poll still move the virtual clock forward.
TEST_F(Keyboard, KeyPressedNeverWaitsAndCostsOneMillisecond) {
  const uint64_t before = HostVirtualClockMs();
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(HostVirtualClockMs() - before, 2u);
}

TEST_F(Keyboard, DelayMovesTheVirtualClockByItsMilliseconds) {
  const uint64_t before = HostVirtualClockMs();
  Delay(60);
  EXPECT_EQ(HostVirtualClockMs() - before, 60u);
}

// A tone's length is the virtual time until the next Tone or NoTone, so the last 10 ms, after
// NoTone, leave no entry.
TEST_F(Keyboard, TonesAreRecordedWithTheirDurations) {
  Tone(1000);
  Delay(60);
  Tone(666);
  Delay(60);
  NoTone();
  Delay(10);
  EXPECT_EQ(HostRecordedTones(), "1000:60 666:60");
}

TEST_F(Keyboard, ToneOfZeroHertzIsSilence) {
  Tone(0);
  Delay(5);
  EXPECT_EQ(HostRecordedTones(), "");
}

// The quotient is cut, not rounded (666 Hz gives 1791.6, so 1791), and held to 16 bits: 10 Hz
// would need about 119318 and gets 0xFFFF, 2 MHz would give 0 and gets 1. Only 0 Hz yields 0.
TEST(Speaker, DivisorIsTheTimerClockOverTheFrequency) {
  struct Case {
    unsigned hz;
    uint16_t divisor;
  };
  for (const Case& c : {Case{1000, 1193}, Case{666, 1791}, Case{0, 0}, Case{10, 0xFFFF}, Case{2000000, 1}})
    EXPECT_EQ(SpeakerDivisor(c.hz), c.divisor) << c.hz;
}

TEST(KeyboardScript, KeysEnterOnlyWhenTheKeyboardIsPolledAndOneAtATime) {
  HostStartHeadlessForTest("key a Enter\ntype ü\\ \nkey shift+Tab\n", "");
  // Reading the pointer gives the script chances to run on without a look at the keyboard.
  for (int i = 0; i < 5; ++i) HostReadPointer();
  EXPECT_EQ(KeyBufferCount(), 0) << "a key must wait for the program to look at the keyboard";
  struct Expected {
    uint8_t character, scan;
  };
  // The space after the backslash in the type line is a key as well, hence the ' ' before
  // shift+Tab.
  for (const Expected& e : {Expected{'a', 0x1E}, Expected{0x0D, 0x1C}, Expected{0x81, 0x1A}, Expected{'\\', 0x2B},
                            Expected{' ', 0x39}, Expected{0x00, 0x0F}}) {
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(KeyBufferCount(), 1);
    uint8_t scan = 0;
    EXPECT_EQ(ReadKey(scan), e.character);
    EXPECT_EQ(scan, e.scan);
  }
}

// Unlike key, typeahead delivers its keys together. The first ReadKey discards y and z, so the
// second finds nothing buffered and gets the script's next key, '1'.
TEST(KeyboardScript, TypeAheadFillsTheBufferAndReadKeyKeepsOnlyTheFirst) {
  HostStartHeadlessForTest("typeahead x y z\nkey 1\n", "");
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(KeyBufferCount(), 3);
  uint8_t scan = 0;
  EXPECT_EQ(ReadKey(scan), 'x');
  EXPECT_EQ(ReadKey(scan), '1');
}

// WaitForKey also consumes the key, so nothing is pending afterwards. The clock is compared as an
// absolute value, which relies on the start having set it back.
TEST(KeyboardScript, WaitForKeyPollsInFiftyMillisecondSteps) {
  HostStartHeadlessForTest("wait 200\nkey q\n", "");
  WaitForKey();
  EXPECT_FALSE(KeyPressed());
  EXPECT_GE(HostVirtualClockMs(), 200u);
  EXPECT_LT(HostVirtualClockMs(), 300u);
}

}  // namespace
