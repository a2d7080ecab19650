// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/compute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "morph/frame_engine.h"
#include "morph/frame_render.h"
#include "morph/engine_test.h"
#include "morph/real48.h"
#include "morph/synthesis.h"
#include "morph/worker_pool.h"
#include "morph_fixture.h"
#include "platform/host/headless_test.h"
#include "platform/host/key_buffer.h"

namespace {

using morph_test::MakePoint;

constexpr uint32_t BarColour = 196 | 63 << 8;

// Reads one drawn pixel, counted from 0. A row holds one entry more than the screen is wide, for
// the guard column, so x may equal Width: on a 640-pixel screen (3, 473) is entry 473 * 641 + 3 =
// 303196.
uint32_t ScreenAt(int x, int y) {
  return Screen().trueColor[static_cast<size_t>(y) * (Screen().width + 1) + x];
}

// Points of random time windows, or all of the whole sequence (so that every row's sums are
// kept and the frames are computed ahead, a frame a thread).
std::vector<ControlPoint> ManyPoints(int count, int width, int height, unsigned seed, bool oneWindow = false) {
  std::mt19937 random(seed);
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i) {
    const int sx = static_cast<int>(random() % width), sy = static_cast<int>(random() % height);
    // The end lies up to 30 pixels from the start on either axis (0 to 60, less 30) and may fall
    // outside the picture. The cast comes before the subtraction because the generator's numbers
    // are unsigned and would wrap below zero. A random window opens at 0.00 to 0.39 and closes at
    // 0.50 to 0.99, so it is never empty.
    points.push_back(MakePoint(sx, sy, sx + static_cast<int>(random() % 61) - 30,
                               sy + static_cast<int>(random() % 61) - 30,
                               10 + static_cast<int>(random() % 50),
                               oneWindow ? 0.0f : static_cast<float>(random() % 40) / 100,
                               oneWindow ? 1.0f : 0.5f + static_cast<float>(random() % 50) / 100));
  }
  return points;
}

class ComputeSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    morph_test::ResetApp();
    morph_test::OpenScreen();
    SetEngineThreads(0);
  }
  void TearDown() override { SetEngineThreads(0); }

  // Runs the command with the given script feeding the keyboard.
  void Run(const std::string& script) {
    // The script has to be in place before the computation starts, since ComputeSequence looks at
    // the keyboard between frames. An empty script sends no key and lets the sequence run to its
    // end.
    HostStartHeadlessForTest(script, "");
    ComputeSequence();
  }

  std::vector<std::vector<uint8_t>> StoredFrames() {
    std::vector<std::vector<uint8_t>> frames;
    for (int k = 1; k <= App.frameCount; ++k) frames.push_back(morph_test::StoredFrame(k));
    return frames;
  }
};

TEST_F(ComputeSequenceTest, StoresEveryFrameAndMarksTheSequenceComplete) {
  morph_test::LoadPatternPair(64, 40);
  morph_test::SetPoints(ManyPoints(6, 64, 40, 1));
  App.frameCount = 5;
  App.frameBytes = 64 * 40 * 4;
  morph_test::ClearFrames(5);
  Run("");
  EXPECT_TRUE(App.framesComputed);
  EXPECT_TRUE(App.redrawRequested);
  // ClearFrames leaves every byte at 0xAB, so a frame that still equals the marker was never
  // written.
  const std::vector<uint8_t> marker(64 * 40 * 4, 0xAB);
  for (int k = 1; k <= 5; ++k) EXPECT_NE(morph_test::StoredFrame(k), marker) << "frame " << k;
}

// Each case gives framesComputed beforehand and whether all points share one window, which selects
// the computed-ahead path. Both paths keep the same rule: frames 4 to 8 hold the marker even where
// threads may already have worked on them, and an earlier framesComputed survives the stop.
TEST_F(ComputeSequenceTest, AKeyDuringFrameThreeOfEightStopsAfterThatFrame) {
  for (const auto& [completeBefore, oneWindow] : {std::pair{false, false}, {true, false}, {false, true}}) {
    SCOPED_TRACE(oneWindow ? "frames computed ahead" : "frames row by row");
    morph_test::LoadPatternPair(48, 32);
    morph_test::SetPoints(ManyPoints(4, 48, 32, 2, oneWindow));
    App.frameCount = 8;
    App.frameBytes = 48 * 32 * 4;
    App.framesComputed = completeBefore;
    morph_test::ClearFrames(8);
    const std::vector<uint8_t> marker(48 * 32 * 4, 0xAB);
    // The key arrives at the third look at the keyboard, the one after frame 3.
    Run("wait 2\nkey x\n");
    for (int k = 1; k <= 3; ++k) EXPECT_NE(morph_test::StoredFrame(k), marker) << "frame " << k;
    for (int k = 4; k <= 8; ++k) EXPECT_EQ(morph_test::StoredFrame(k), marker) << "frame " << k;
    EXPECT_EQ(App.framesComputed, completeBefore);
    EXPECT_EQ(App.lastKey, 'x');
    EXPECT_EQ(KeyBufferCount(), 0);
    EXPECT_TRUE(App.redrawRequested);
  }
}

TEST_F(ComputeSequenceTest, AKeyAfterTheLastInBetweenFrameLeavesTheEndFrameOut) {
  morph_test::LoadPatternPair(32, 24);
  morph_test::SetPoints(ManyPoints(3, 32, 24, 3));
  App.frameCount = 4;
  App.frameBytes = 32 * 24 * 4;
  morph_test::ClearFrames(4);
  // Looks before frames 2 and 3, then the look at the end of the loop finds the key.
  Run("wait 2\nkey y\n");
  const std::vector<uint8_t> marker(32 * 24 * 4, 0xAB);
  // Frame 3 was finished before the look that found the key, so it is kept; with the end frame
  // left out the sequence does not count as complete.
  EXPECT_NE(morph_test::StoredFrame(3), marker);
  EXPECT_EQ(morph_test::StoredFrame(4), marker);
  EXPECT_FALSE(App.framesComputed);
  EXPECT_EQ(App.lastKey, 'y');
}

// The screen path on one thread sets the reference; RenderFramesToStore and a screen run on all
// cores must match it byte for byte. The two point sets take different paths through the engine.
TEST_F(ComputeSequenceTest, StoresTheSameBytesAsTheRendererOnOneThreadAndOnAll) {
  for (bool oneWindow : {false, true}) {
    SCOPED_TRACE(oneWindow ? "frames computed ahead" : "frames row by row");
    morph_test::LoadPatternPair(160, 120);
    morph_test::SetPoints(ManyPoints(60, 160, 120, 4, oneWindow));
    App.frameCount = 7;
    SetEngineThreads(1);
    Run("");
    ASSERT_TRUE(App.framesComputed);
    const auto screenPath = StoredFrames();
    for (int threads : {1, 0, 3}) {
      SetEngineThreads(threads);
      // Without clearing, the frames of the run before would still be there and the comparison
      // would pass even if nothing was rendered.
      morph_test::ClearFrames(7);
      ASSERT_TRUE(PrepareComputation());
      RenderFramesToStore(1, 7, nullptr);
      EXPECT_EQ(StoredFrames(), screenPath) << threads << " threads";
    }
    SetEngineThreads(0);
    morph_test::ClearFrames(7);
    Run("");
    EXPECT_EQ(StoredFrames(), screenPath) << "the screen path on every core";
  }
}

TEST_F(ComputeSequenceTest, RendersARangeOfFramesOnly) {
  morph_test::LoadPatternPair(40, 30);
  morph_test::SetPoints(ManyPoints(5, 40, 30, 5));
  App.frameCount = 6;
  Run("");
  const auto all = StoredFrames();
  morph_test::ClearFrames(6);
  ASSERT_TRUE(PrepareComputation());
  // Both ends of the range are included: 3 to 6 writes four frames.
  RenderFramesToStore(3, 6, nullptr);
  const std::vector<uint8_t> marker(40 * 30 * 4, 0xAB);
  const auto some = StoredFrames();
  EXPECT_EQ(some[0], marker);
  EXPECT_EQ(some[1], marker);
  for (int k = 3; k <= 6; ++k) EXPECT_EQ(some[k - 1], all[k - 1]) << "frame " << k;
}

TEST_F(ComputeSequenceTest, TheProgressBarGrowsWithTheFinishedRows) {
  // Three frames: one in-between frame of 12 rows, so the bar stops at 10 / 12.
  morph_test::LoadPatternPair(16, 12);
  morph_test::SetPoints({MakePoint(5, 5, 8, 8, 5)});
  App.frameCount = 3;
  Run("");
  // The bar fills the rows 473 to 476, so y + 3 is its last row and y + 4 the first blank one. The
  // second piece starts at 4 + 263 = 267, a pixel shared with the first, and ends at 267 + 264 - 1
  // = 530.
  const int y = 480 - 7;
  // Pieces of Round(5/12 * 632) + 1 = 264 pixels from x = 4 and from x = 267.
  EXPECT_EQ(ScreenAt(3, y), 0u);
  EXPECT_EQ(ScreenAt(4, y), BarColour);
  EXPECT_EQ(ScreenAt(530, y + 3), BarColour);
  EXPECT_EQ(ScreenAt(531, y), 0u);
  EXPECT_EQ(ScreenAt(4, y + 4), 0u);
  EXPECT_EQ(ScreenAt(1, 470), 0xFFFFFFu);  // the outline
  EXPECT_EQ(ScreenAt(638, 479), 0xFFFFFFu);
  // 10 / 12 has no exact binary form, so the expected value goes through StoreReal as well; only
  // then can the two be compared for equality.
  EXPECT_EQ(App.progressDone, StoreReal(10.0L / 12));
}

uint32_t PatternAt(int n, int x, int y) {
  uint8_t b = 0, g = 0, r = 0;
  morph_test::PatternPixel(n, x, y, b, g, r);
  return uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16;
}

// Frame k as the store holds it should be image n reduced by s: pixel (col, row), counted
// from 1, is image pixel (s * col - 1, s * row - 1) counted from 0.
void ExpectKeyFrame(int k, int n, int s, const char* what) {
  const std::vector<uint8_t> stored = morph_test::StoredFrame(k);
  int wrong = 0;
  for (int row = 1; row <= App.frameHeight; ++row) {
    for (int col = 1; col <= App.frameWidth; ++col) {
      const size_t at = (static_cast<size_t>(row - 1) * App.frameWidth + (col - 1)) * 4;
      // The fourth byte is part of the comparison: PatternAt leaves the top byte 0, so a stored
      // pixel matches only if its fourth byte is 0 too.
      const uint32_t v = uint32_t{stored[at]} | uint32_t{stored[at + 1]} << 8 |
                         uint32_t{stored[at + 2]} << 16 | uint32_t{stored[at + 3]} << 24;
      // With s = 2, column 1 must hold image column 1 and column 160 image column 319. Only the
      // first three mismatches are reported, so a wholly wrong frame does not flood the output.
      if (v != PatternAt(n, s * col - 1, s * row - 1) && ++wrong <= 3)
        ADD_FAILURE() << what << ": frame " << k << " pixel " << col << ", " << row;
    }
  }
}

// A screen, a picture pair and the placement expected of it. The offsets are half of what the
// reduced frame leaves free: 320 x 240 with divisor 2 gives 160 x 120, and on 800 x 600 that means
// (800 - 160) / 2 = 320 and (600 - 120) / 2 = 240.
struct PlacementCase {
  int screenWidth, screenHeight;
  int imageWidth, imageHeight;
  uint8_t divisor;
  int frameWidth, frameHeight;
  int offsetX, offsetY;
};

class ComputePlacement : public ComputeSequenceTest,
                         public ::testing::WithParamInterface<PlacementCase> {};

// The end frame is the last thing drawn: it lies one pixel right and down of the offsets, on
// black, with the progress bar under it grown to its full length.
TEST_P(ComputePlacement, DrawsAndStoresTheFramesInTheMiddleOfABlackScreen) {
  const PlacementCase& c = GetParam();
  // Replaces the screen that SetUp opened, before the pictures are loaded, so that the placement
  // is worked out for the case's own size.
  morph_test::OpenScreen(c.screenWidth, c.screenHeight);
  morph_test::LoadPatternPair(c.imageWidth, c.imageHeight, c.divisor);
  morph_test::SetPoints({MakePoint(20, 20, 30, 26, 15)});
  App.frameCount = 3;
  const int s = c.divisor == 0 ? 1 : c.divisor;
  Run("");
  ASSERT_EQ(App.frameWidth, c.frameWidth);
  ASSERT_EQ(App.frameHeight, c.frameHeight);
  EXPECT_EQ(App.frameOffsetX, c.offsetX);
  EXPECT_EQ(App.frameOffsetY, c.offsetY);
  EXPECT_TRUE(App.framesComputed);
  ExpectKeyFrame(1, 1, s, "start");
  ExpectKeyFrame(3, 2, s, "end");
  const int left = c.offsetX + 1, top = c.offsetY + 1;
  const int right = c.offsetX + c.frameWidth, bottom = c.offsetY + c.frameHeight;
  EXPECT_EQ(ScreenAt(left, top), PatternAt(2, s - 1, s - 1));
  EXPECT_EQ(ScreenAt(right, bottom), PatternAt(2, s * c.frameWidth - 1, s * c.frameHeight - 1));
  // With an offset of 0 there is no black margin to look at, and right + 1 would be 641 on a
  // 640-pixel screen, past the guard column.
  if (c.offsetX > 0) {
    EXPECT_EQ(ScreenAt(left - 1, top), 0u);
    EXPECT_EQ(ScreenAt(right + 1, top), 0u);
  }
  // The bar can be checked only where the frame leaves rows free at the bottom. Fully grown it is
  // w - 8 + 1 pixels long, x = 4 to 636 on a 640-pixel screen; the extra pixel is the overlap each
  // piece has.
  if (c.offsetY > 0) {
    EXPECT_EQ(ScreenAt(left, top - 1), 0u);
    EXPECT_EQ(ScreenAt(left, bottom + 1), 0u);
    const int w = c.screenWidth, h = c.screenHeight;
    for (int y = h - 7; y < h - 3; ++y) {
      EXPECT_EQ(ScreenAt(3, y), 0u);
      EXPECT_EQ(ScreenAt(4, y), BarColour);
      EXPECT_EQ(ScreenAt(w / 2, y), BarColour);
      EXPECT_EQ(ScreenAt(w - 4, y), BarColour);
      EXPECT_EQ(ScreenAt(w - 3, y), 0u);
    }
    EXPECT_EQ(ScreenAt(4, h - 8), 0u);
    EXPECT_EQ(ScreenAt(4, h - 3), 0u);
    EXPECT_EQ(ScreenAt(1, h - 10), 0xFFFFFFu);
    EXPECT_EQ(ScreenAt(w - 1, h - 1), 0xFFFFFFu);
    EXPECT_EQ(ScreenAt(0, h - 10), 0u);
    EXPECT_EQ(ScreenAt(w - 1, h - 11), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ComputePlacement,
    ::testing::Values(PlacementCase{640, 480, 320, 240, 1, 320, 240, 160, 120},
                      PlacementCase{800, 600, 320, 240, 1, 320, 240, 240, 180},
                      PlacementCase{640, 480, 320, 240, 2, 160, 120, 240, 180},
                      PlacementCase{800, 600, 320, 240, 2, 160, 120, 320, 240},
                      // A divisor of 0 from a project works as 1: both key frames are stored.
                      PlacementCase{640, 480, 320, 240, 0, 320, 240, 160, 120},
                      // As large as the screen: drawn into the guard row and column, stored whole.
                      PlacementCase{640, 480, 640, 480, 1, 640, 480, 0, 0},
                      PlacementCase{800, 600, 640, 600, 1, 640, 600, 80, 0}));

// Drawn one pixel right and down, a frame of the full screen size puts its last column and row
// into guard column 640 and guard row 480. Frame 2 from the screen path must equal the one from
// RenderFramesToStore, so a lost edge shows as a difference.
TEST_F(ComputeSequenceTest, AnInBetweenFrameAsLargeAsTheScreenIsStoredWhole) {
  morph_test::LoadPatternPair(640, 480);
  morph_test::SetPoints({MakePoint(600, 440, 630, 470, 60), MakePoint(10, 10, 0, 0, 30)});
  App.frameCount = 3;
  Run("");
  ASSERT_TRUE(App.framesComputed);
  const std::vector<uint8_t> screenPath = morph_test::StoredFrame(2);
  morph_test::ClearFrames(3);
  ASSERT_TRUE(PrepareComputation());
  RenderFramesToStore(2, 2, nullptr);
  EXPECT_EQ(morph_test::StoredFrame(2), screenPath);
}

// Rows beyond the screen could not be read back and would be stored black.
TEST_F(ComputeSequenceTest, AFrameLargerThanTheScreenIsRefusedWithABeep) {
  struct Case {
    int screenWidth, screenHeight, imageWidth, imageHeight;
    uint8_t divisor;
  } cases[] = {{640, 480, 320, 484, 1}, {640, 480, 640, 481, 1}, {800, 600, 400, 604, 0}};
  for (const Case& c : cases) {
    morph_test::ResetApp();
    morph_test::OpenScreen(c.screenWidth, c.screenHeight);
    morph_test::LoadPatternPair(c.imageWidth, c.imageHeight, c.divisor);
    morph_test::SetPoints({MakePoint(5, 5, 8, 8, 5)});
    App.frameCount = 3;
    // The frame size comes from LoadPatternPair, so this line follows it; 320 x 484 makes 619520
    // bytes.
    App.frameBytes = App.frameWidth * App.frameHeight * 4;
    App.framesComputed = false;
    morph_test::ClearFrames(3);
    const std::vector<uint8_t> marker(static_cast<size_t>(App.frameBytes), 0xAB);
    Run("");
    EXPECT_FALSE(App.framesComputed) << c.imageWidth << " x " << c.imageHeight;
    EXPECT_EQ(morph_test::StoredFrame(1), marker) << c.imageWidth << " x " << c.imageHeight;
    EXPECT_FALSE(HostRecordedTones().empty()) << c.imageWidth << " x " << c.imageHeight;
  }
}

TEST(UpdateProgress, RoundsHalvesToTheEvenNeighbour) {
  morph_test::ResetApp();
  morph_test::OpenScreen();
  App.frameCount = 3;
  App.images[1].bmp.Height = 80;
  // 15 / 80 = 3/16 of 632 pixels is 118.5: Round gives 118, so the piece is 119 wide.
  UpdateProgress(1, 15);
  EXPECT_EQ(ScreenAt(4 + 118, 473), BarColour);
  EXPECT_EQ(ScreenAt(4 + 119, 473), 0u);
  // From 1/16 (x = Round(39.5) + 4 = 44) to 1/4: Round(118.5) + 1 = 119 pixels.
  App.progressDone = 0;
  // The first piece covers x = 4 to 122 and would be mistaken for part of the new ones, so the
  // surface is emptied along with progressDone.
  ResetTrueColorSurface(640, 480);
  // Here the half goes up, since 39.5 lies between 39 and the even 40, where 118.5 went down to
  // 118.
  UpdateProgress(1, 5);
  UpdateProgress(1, 20);
  EXPECT_EQ(ScreenAt(44 + 118, 473), BarColour);
  EXPECT_EQ(ScreenAt(44 + 119, 473), 0u);
}

TEST(UpdateProgress, PaintsOnlyTheNewPartOfTheBar) {
  morph_test::ResetApp();
  morph_test::OpenScreen();
  App.frameCount = 6;  // four in-between frames
  App.images[1].bmp.Height = 100;
  App.progressDone = 0;
  UpdateProgress(1, 50);  // half of the first of four: 1/8 of 632 = 79 pixels
  EXPECT_EQ(App.progressDone, StoreReal(0.5L / 4));
  EXPECT_EQ(ScreenAt(4 + 79, 473), BarColour);  // one pixel of overlap with the next piece
  EXPECT_EQ(ScreenAt(4 + 80, 473), 0u);
  // Rows of frame 3 count on top of two finished frames: (2 + 100 / 100) / 4 = 3/4. The step from
  // 1/8 is painted as one piece from x = 83, Round(5/8 * 632) + 1 = 396 pixels long, up to x =
  // 478.
  UpdateProgress(3, 100);  // frames 1 ... 3 done
  EXPECT_EQ(App.progressDone, StoreReal(3.0L / 4));
  EXPECT_EQ(ScreenAt(4 + 474, 473), BarColour);
  EXPECT_EQ(ScreenAt(4 + 475, 473), 0u);
}

TEST_F(ComputeSequenceTest, ASequenceLargerThanTheStoreIsRefusedWithABeep) {
  morph_test::LoadPatternPair(640, 480);
  morph_test::SetPoints({MakePoint(5, 5, 8, 8, 5)});
  App.frameCount = 200;  // 200 frames of 1.2 MB do not fit into 160 MB
  App.framesComputed = true;
  Run("");
  // The sequence would need 200 * 640 * 480 * 4 = 245760000 bytes. The refusal leaves a sequence
  // marked complete as it was and asks for no redraw.
  EXPECT_TRUE(App.framesComputed);
  EXPECT_FALSE(App.redrawRequested);
  EXPECT_FALSE(HostRecordedTones().empty());
}

}  // namespace

namespace {

TEST(WorkerPool, RunsEveryTaskOnceBeforeReturningWhateverTheThreadCount) {
  // A cap on the threads that take part (0: none) keeps every other thread out of the tasks:
  // their scratch must not grow.
  for (int round = 0; round < 40; ++round) {
    // The cycles of 6, 4 and 5 rounds mix thread counts, caps and short or long task lists. Round
    // 11 asks for six threads, caps them at 3 and has 97 tasks, so thread numbers stay within 0 to
    // 2; round 15 has just 2 tasks, which keeps them to 0 and 1.
    SetEngineThreads(1 + round % 6);
    const int maxThreads = round % 4;
    const int tasks = round % 5 == 0 ? 2 : 97;
    const int limit = std::min({EngineThreads(), maxThreads > 0 ? maxThreads : EngineThreads(), tasks});
    std::vector<int> runs(static_cast<size_t>(tasks), 0);
    std::vector<int> threadSeen(static_cast<size_t>(tasks), -1);
    RunTasks(tasks, [&](int index, int thread) {
      // Each task touches only the elements of its own index, so the threads need no lock, and the
      // vectors are read only after RunTasks has returned.
      ++runs[static_cast<size_t>(index)];
      threadSeen[static_cast<size_t>(index)] = thread;
    }, maxThreads);
    for (int i = 0; i < tasks; ++i) {
      ASSERT_EQ(runs[static_cast<size_t>(i)], 1) << "round " << round << " task " << i;
      ASSERT_GE(threadSeen[static_cast<size_t>(i)], 0);
      ASSERT_LT(threadSeen[static_cast<size_t>(i)], limit) << "round " << round << " task " << i;
    }
  }
  // No fixture tears this test down, so it puts the shared thread count back itself.
  SetEngineThreads(0);
}

}  // namespace
