#include "morph/compute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "morph/frame_engine.h"
#include "morph/real48.h"
#include "morph/worker_pool.h"
#include "morph_fixture.h"
#include "platform/host/host.h"
#include "platform/host/key_buffer.h"

namespace {

using morph_test::MakePoint;

constexpr uint32_t BarColour = 196 | 63 << 8;

uint32_t ScreenAt(int x, int y) {
  return Screen().trueColor[static_cast<size_t>(y) * (Screen().width + 1) + x];
}

std::vector<ControlPoint> ManyPoints(int count, int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i) {
    const int sx = static_cast<int>(random() % width), sy = static_cast<int>(random() % height);
    points.push_back(MakePoint(sx, sy, sx + static_cast<int>(random() % 61) - 30,
                               sy + static_cast<int>(random() % 61) - 30,
                               10 + static_cast<int>(random() % 50),
                               static_cast<float>(random() % 40) / 100,
                               0.5f + static_cast<float>(random() % 50) / 100));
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
  const std::vector<uint8_t> marker(64 * 40 * 4, 0xAB);
  for (int k = 1; k <= 5; ++k) EXPECT_NE(morph_test::StoredFrame(k), marker) << "frame " << k;
}

TEST_F(ComputeSequenceTest, AKeyDuringFrameThreeOfEightStopsAfterThatFrame) {
  for (bool completeBefore : {false, true}) {
    morph_test::LoadPatternPair(48, 32);
    morph_test::SetPoints(ManyPoints(4, 48, 32, 2));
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
    EXPECT_EQ(KeyboardCount(), 0);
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
  EXPECT_NE(morph_test::StoredFrame(3), marker);
  EXPECT_EQ(morph_test::StoredFrame(4), marker);
  EXPECT_FALSE(App.framesComputed);
  EXPECT_EQ(App.lastKey, 'y');
}

TEST_F(ComputeSequenceTest, StoresTheSameBytesAsTheRendererOnOneThreadAndOnAll) {
  morph_test::LoadPatternPair(160, 120);
  morph_test::SetPoints(ManyPoints(60, 160, 120, 4));
  App.frameCount = 7;
  SetEngineThreads(1);
  Run("");
  ASSERT_TRUE(App.framesComputed);
  const auto screenPath = StoredFrames();
  for (int threads : {1, 0, 3}) {
    SetEngineThreads(threads);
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

TEST_F(ComputeSequenceTest, RendersARangeOfFramesOnly) {
  morph_test::LoadPatternPair(40, 30);
  morph_test::SetPoints(ManyPoints(5, 40, 30, 5));
  App.frameCount = 6;
  Run("");
  const auto all = StoredFrames();
  morph_test::ClearFrames(6);
  ASSERT_TRUE(PrepareComputation());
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
  const int y = 480 - 7;
  // Pieces of Round(5/12 * 632) + 1 = 264 pixels from x = 4 and from x = 267.
  EXPECT_EQ(ScreenAt(3, y), 0u);
  EXPECT_EQ(ScreenAt(4, y), BarColour);
  EXPECT_EQ(ScreenAt(530, y + 3), BarColour);
  EXPECT_EQ(ScreenAt(531, y), 0u);
  EXPECT_EQ(ScreenAt(4, y + 4), 0u);
  EXPECT_EQ(ScreenAt(1, 470), 0xFFFFFFu);  // the outline
  EXPECT_EQ(ScreenAt(638, 479), 0xFFFFFFu);
  EXPECT_EQ(App.progressDone, StoreReal(10.0L / 12));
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
  EXPECT_TRUE(App.framesComputed);
  EXPECT_FALSE(App.redrawRequested);
  EXPECT_FALSE(HostRecordedTones().empty());
}

}  // namespace

namespace {

TEST(WorkerPool, RunsEveryTaskOnceBeforeReturningWhateverTheThreadCount) {
  for (int round = 0; round < 40; ++round) {
    SetEngineThreads(1 + round % 6);
    std::vector<int> runs(97, 0);
    std::vector<int> threadSeen(97, -1);
    RunTasks(97, [&](int index, int thread) {
      ++runs[static_cast<size_t>(index)];
      threadSeen[static_cast<size_t>(index)] = thread;
    });
    for (int i = 0; i < 97; ++i) {
      ASSERT_EQ(runs[static_cast<size_t>(i)], 1) << "round " << round << " task " << i;
      ASSERT_GE(threadSeen[static_cast<size_t>(i)], 0);
      ASSERT_LT(threadSeen[static_cast<size_t>(i)], EngineThreads());
    }
  }
  SetEngineThreads(0);
}

}  // namespace
