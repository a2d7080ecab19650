// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/playback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "morph/compute.h"
#include "morph_fixture.h"
#include "platform/host/headless_test.h"
#include "platform/host/key_buffer.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace {

TEST(PlaybackKeys, ChangeTheDelayInStepsWithinItsRange) {
  struct Case {
    const char* what;
    std::string keys;
    uint16_t delayMs;
    bool stop;
  } cases[] = {
      {"plus makes it slower", "+", 25, false},
      {"minus at no delay changes nothing", "-", 0, false},
      {"forty pluses reach a second", std::string(40, '+'), 1000, false},
      {"a forty-first plus changes nothing", std::string(41, '+'), 1000, false},
      {"plus and minus cancel", "++-", 25, false},
      {"Enter stops", "\r", 0, true},
      {"Esc stops", "\x1b", 0, true},
      {"other keys do nothing", "a 0=", 0, false},
  };
  for (const Case& c : cases) {
    PlaybackControl control;
    for (char key : c.keys) ApplyPlaybackKey(static_cast<uint8_t>(key), control);
    EXPECT_EQ(control.delayMs, c.delayMs) << c.what;
    EXPECT_EQ(control.stop, c.stop) << c.what;
  }
}

constexpr int Frames = 4;

// Four stored frames of 320 x 240, each a flat colour of its own.
class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    morph_test::ResetApp();
    morph_test::OpenScreen();
    morph_test::LoadPatternPair(320, 240);
    App.frameCount = Frames;
    ASSERT_TRUE(PrepareComputation());
    for (int k = 1; k <= Frames; ++k) {
      const std::vector<uint8_t> row(320 * 4, static_cast<uint8_t>(k * 10));
      for (int y = 0; y < 240; ++y)
        XmsWrite(320 * 4, row.data(),
                 static_cast<uint32_t>(App.frameBase + (k - 1) * App.frameBytes + y * 320 * 4));
    }
  }

  // The frame now on the screen, from the colour at the frame's place.
  static int FrameShown() {
    const uint32_t v = Screen().trueColor[static_cast<size_t>(120) * 641 + 160];
    return static_cast<int>(v & 0xFF) / 10;
  }

  uint64_t Play(const std::string& script) {
    HostStartHeadlessForTest(script, "");
    PlaySequence();
    return HostVirtualClockMs();
  }
};

TEST_F(Playback, ShowsStoredFramesAtTheFrameOffsets) {
  ShowFrame(2);
  const auto at = [](int x, int y) { return Screen().trueColor[static_cast<size_t>(y) * 641 + x]; };
  EXPECT_EQ(at(160, 120), 0x1E1E1Eu);
  EXPECT_EQ(at(479, 359), 0x1E1E1Eu);
  EXPECT_EQ(at(159, 120), 0u);
  EXPECT_EQ(at(480, 359), 0u);
  EXPECT_EQ(at(479, 360), 0u);
}

struct PassCase {
  const char* what;
  const char* script;
  int counterAtEnd;  // frameCounter when playback ended
  int lastShown;
};

class PlaybackPasses : public Playback, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PlaybackPasses, EnterOrEscEndsTheCurrentPassOrPause) {
  const PassCase& c = GetParam();
  Play(c.script);
  EXPECT_EQ(App.frameCounter, c.counterAtEnd) << c.what;
  EXPECT_EQ(FrameShown(), c.lastShown) << c.what;
  EXPECT_TRUE(App.redrawRequested) << c.what;
  EXPECT_EQ(KeyBufferCount(), 0) << c.what;
}

// A frame costs 16 ms of retrace and 1 ms of keyboard; a pause 10 x 41 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackPasses,
    ::testing::Values(PassCase{"Esc early in the forward pass", "key Esc\n", Frames + 1, Frames},
                      PassCase{"Enter in the first pause", "wait 100\nkey Enter\n", Frames + 1,
                               Frames},
                      PassCase{"Esc in the backward pass", "wait 490\nkey Esc\n", 1, 1},
                      PassCase{"Esc in the second pause", "wait 560\nkey Esc\n", 1, 1},
                      PassCase{"Esc in the second forward pass", "wait 1000\nkey Esc\n", Frames + 1,
                               Frames}));

TEST_F(Playback, EscInTheForwardPassSkipsThePause) {
  const uint64_t early = Play("key Esc\n");
  const uint64_t inPause = Play("wait 100\nkey Esc\n");
  EXPECT_EQ(early, Frames * 17u);
  EXPECT_GE(inPause, early + 10 * 40);
}

// Every frame of a pass costs its delay, a retrace of 16 ms and a look at the keyboard; a
// pause ten looks and ten waits of 40 ms. Esc in the second pause ends a whole cycle, so the
// time tells how many frames each pass showed: frame N again after the first pause, and
// frame 1 again at the start of the second forward pass.
TEST_F(Playback, ACycleShowsEveryFrameInBothPassesAndWaitsOutBothPauses) {
  const uint64_t pause = 10 * (1 + 40);
  const uint64_t frame = 16 + 1;
  EXPECT_EQ(Play("wait 560\nkey Esc\n"), 2 * Frames * frame + 2 * pause);
  EXPECT_EQ(App.frameCounter, 1);
  EXPECT_EQ(Play("wait 1000\nkey Esc\n"), 3 * Frames * frame + 2 * pause);
  EXPECT_EQ(App.frameCounter, Frames + 1);
}

// Esc read at the very last look of the first pause still ends playback there.
TEST_F(Playback, EscAtTheLastLookOfAPauseEndsItThere) {
  const uint64_t pause = 10 * (1 + 40);
  const uint64_t forward = Frames * 17u;
  EXPECT_EQ(Play("wait " + std::to_string(forward + 9 * 41 - 1) + "\nkey Esc\n"),
            forward + pause);
  EXPECT_EQ(App.frameCounter, Frames + 1);
}

// Only a broken project could bring such counts; playback refuses them instead of hanging.
TEST_F(Playback, RefusesFrameCountsItCannotCountThrough) {
  for (int count : {255, 1}) {
    App.frameCount = static_cast<uint8_t>(count);
    App.redrawRequested = false;
    Play("key Esc\n");
    EXPECT_FALSE(HostRecordedTones().empty()) << count;
    EXPECT_FALSE(App.redrawRequested) << count;
  }
}

// A snapshot line takes effect at each step of the clock: the delay, the retrace wait and the
// look at the keyboard of every frame. The new frame appears only after the retrace wait.
TEST_F(Playback, WaitsForTheRetraceBeforeEachFrame) {
  const std::string dir = MakeTempDir();
  std::string script;
  for (int i = 1; i <= 6; ++i) script += "snap s" + std::to_string(i) + ".png\n";
  HostStartHeadlessForTest(script + "key Esc\n", dir);
  PlaySequence();
  const int expected[] = {0, 0, 1, 1, 1, 2};
  for (int i = 1; i <= 6; ++i) {
    PngImage png;
    ASSERT_TRUE(ReadPng(dir + "/s" + std::to_string(i) + ".png", png)) << i;
    EXPECT_EQ(png.At(160, 120).r / 10, expected[i - 1]) << "snapshot " << i;
  }
}

TEST_F(Playback, PlusSlowsTheRestOfThePass) {
  const uint64_t plain = Play("key Esc\n");
  // "+" is read after frame 1, Esc after frame 2: frames 2, 3 and 4 wait 25 ms each.
  const uint64_t slower = Play("key +\nkey Esc\n");
  EXPECT_EQ(slower, plain + 3 * 25);
  EXPECT_EQ(App.lastKey, 27);
}

}  // namespace
