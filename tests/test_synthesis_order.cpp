// SPDX-License-Identifier: GPL-3.0-or-later
// The computation draws most rows from several threads at once and the rest in order with the
// progress bar. After every frame the screen, the store and the row buffer must be exactly as
// if each row had been drawn, read back and stored one after the other, the bar growing every
// fifth row, and each key frame drawn pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/frame_store.h"
#include "morph/compute.h"
#include "morph/frame_engine.h"
#include "morph/frames_ahead.h"
#include "morph/program_input.h"
#include "morph/synthesis.h"
#include "morph/worker_pool.h"
#include "morph_fixture.h"
#include "platform/screen/graphics_kit.h"
#include "platform/screen/screen_state.h"

namespace {

using morph_test::MakePoint;

struct OrderCase {
  const char* what;
  int width, height;        // the pictures
  uint8_t displayScale;
  int screenWidth, screenHeight;
  int threads;
};

// What each step leaves behind: the surface and the row buffer after frames 1, 2 ... N (a
// computation ended by a key leaves them so), and the store at the end.
struct Trace {
  std::vector<std::vector<uint32_t>> screens;
  std::vector<std::vector<uint8_t>> rowBuffers;
  std::vector<std::vector<uint8_t>> frames;

  void Step() {
    screens.push_back(Screen().trueColor);
    rowBuffers.emplace_back(App.rowBuffer.begin(), App.rowBuffer.begin() + App.frameWidth * 4);
  }
};

void Begin() {
  morph_test::OpenScreen(App.screenWidth, App.screenHeight);
  ASSERT_TRUE(PrepareComputation());
  morph_test::ClearFrames(App.frameCount);
  // Something under the bar, so that drawing out of order would show in the pixels.
  FillBox(0, App.screenHeight - 12, App.screenWidth, 12, 10, 200, 30);
  Rectangle(1, App.screenHeight - 10, App.screenWidth - 2, 9, 255, 255, 255);
}

void Finish(Trace& trace) {
  for (int k = 1; k <= App.frameCount; ++k) trace.frames.push_back(morph_test::StoredFrame(k));
}

// The in-between frames computed ahead on the workers and drawn by this thread; the trace
// takes each frame when the computation asks whether to go on.
Trace AheadAsTheProgramDoes() {
  Trace trace;
  Begin();
  StoreKeyFrame(1);
  trace.Step();
  const MorphInput in = ProgramMorphInput();
  EngineBeginSequence(in);
  App.frameCounter = 2;
  const bool ahead = ComputeFramesAhead(in, [&trace] {
    if (App.frameCounter > 2) trace.Step();
    return App.frameCounter < App.frameCount;
  });
  EXPECT_TRUE(ahead) << "every row's sums kept";
  EngineEndSequence();
  StoreKeyFrame(2);
  trace.Step();
  Finish(trace);
  return trace;
}

Trace AsTheProgramDoes() {
  Trace trace;
  Begin();
  StoreKeyFrame(1);
  trace.Step();
  EngineBeginSequence(ProgramMorphInput());
  for (int k = 2; k < App.frameCount; ++k) {
    SynthesizeFrame(FrameTime(k, App.frameCount), static_cast<uint16_t>(k - 1));
    trace.Step();
  }
  DropFramesAhead();
  EngineEndSequence();
  StoreKeyFrame(2);
  trace.Step();
  Finish(trace);
  return trace;
}

void StoreRow(int frameIndex, int row) {
  ReadScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, 1, App.rowBuffer.data());
  uint32_t offset = 0;
  ASSERT_TRUE(FrameRowOffset(frameIndex, row, offset));
  XmsWrite(static_cast<uint32_t>(App.frameWidth) * 4, App.rowBuffer.data(), offset);
}

void KeyFrameOneRowAfterAnother(uint8_t which) {
  const int s = SourceScale();
  const uint32_t imageOffset = which == 1 ? 0 : static_cast<uint32_t>(App.frameBase / 2);
  const uint32_t imageRowBytes = static_cast<uint32_t>(App.imageWidth) * 3;
  for (int row = 1; row <= App.frameHeight; ++row) {
    XmsRead(imageRowBytes, imageOffset + static_cast<uint32_t>(s * row - 1) * imageRowBytes, App.rowBuffer.data());
    for (int col = 1; col <= App.frameWidth; ++col) {
      const uint8_t* p = App.rowBuffer.data() + 3 * (s * col - 1);
      PutPixel(col + App.frameOffsetX, row + App.frameOffsetY, p[0], p[1], p[2]);
    }
    StoreRow(which == 1 ? 0 : App.frameCount - 1, row);
  }
}

Trace OneRowAfterAnother() {
  Trace trace;
  Begin();
  KeyFrameOneRowAfterAnother(1);
  trace.Step();
  const size_t rowBytes = static_cast<size_t>(App.frameWidth) * 4;
  std::vector<uint8_t> rows(rowBytes * App.frameHeight);
  static FrameTimes times;
  for (int k = 2; k < App.frameCount; ++k) {
    const MorphInput in = ProgramMorphInput();
    PrepareFrameTimes(in, FrameTime(k, App.frameCount), static_cast<uint16_t>(k - 1), times);
    ComputeFrame(in, times, rows.data());
    for (int row = 1; row <= App.frameHeight; ++row) {
      WriteScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, 1,
                       rows.data() + (row - 1) * rowBytes);
      StoreRow(k - 1, row);
      if (row % 5 == 0) UpdateProgress(static_cast<uint8_t>(k - 1), static_cast<uint16_t>(SourceScale() * row));
    }
    trace.Step();
  }
  KeyFrameOneRowAfterAnother(2);
  trace.Step();
  Finish(trace);
  return trace;
}

class SynthesisOrder : public ::testing::TestWithParam<OrderCase> {
 protected:
  void SetUp() override {
    morph_test::ResetApp();
    const OrderCase& c = GetParam();
    App.screenWidth = static_cast<uint16_t>(c.screenWidth);
    App.screenHeight = static_cast<uint16_t>(c.screenHeight);
    morph_test::OpenScreen(c.screenWidth, c.screenHeight);
    morph_test::LoadPatternPair(c.width, c.height, c.displayScale);
    morph_test::SetPoints({MakePoint(c.width / 2, c.height - 20, c.width / 2 + 30, c.height - 5, 60),
                           MakePoint(30, 30, 10, 50, 40, 0.2f, 0.8f)});
    App.frameCount = 7;
    SetEngineThreads(c.threads);
  }
  void TearDown() override { SetEngineThreads(0); }
};

void ExpectSameTrace(const Trace& actual, const Trace& expected) {
  ASSERT_EQ(actual.screens.size(), expected.screens.size());
  for (size_t k = 0; k < expected.screens.size(); ++k) {
    EXPECT_TRUE(actual.screens[k] == expected.screens[k]) << "the screen after frame " << k + 1;
    EXPECT_TRUE(actual.rowBuffers[k] == expected.rowBuffers[k]) << "the row buffer after frame " << k + 1;
  }
  for (size_t k = 0; k < expected.frames.size(); ++k)
    EXPECT_TRUE(actual.frames[k] == expected.frames[k]) << "stored frame " << k + 1;
}

TEST_P(SynthesisOrder, LeavesEveryFrameAsDrawnOneRowAfterAnother) {
  ExpectSameTrace(AsTheProgramDoes(), OneRowAfterAnother());
}

TEST_P(SynthesisOrder, FramesComputedAheadLeaveEveryFrameAsDrawnOneRowAfterAnother) {
  const OrderCase& c = GetParam();
  // One time window for both points, so that the sequence keeps every row's sums.
  morph_test::SetPoints({MakePoint(c.width / 2, c.height - 20, c.width / 2 + 30, c.height - 5, 60),
                         MakePoint(30, 30, 10, 50, 40)});
  ExpectSameTrace(AheadAsTheProgramDoes(), OneRowAfterAnother());
}

// A key frame drawn by exclusive-or depends on what lay under it, so it is drawn pixel by pixel.
TEST_P(SynthesisOrder, KeyFramesDrawnByExclusiveOrStayPixelByPixel) {
  Begin();
  XorOn();
  KeyFrameOneRowAfterAnother(1);
  const std::vector<uint32_t> expected = Screen().trueColor;
  const std::vector<uint8_t> expectedFrame = morph_test::StoredFrame(1);
  Begin();
  XorOn();
  StoreKeyFrame(1);
  XorOff();
  EXPECT_TRUE(Screen().trueColor == expected);
  EXPECT_TRUE(morph_test::StoredFrame(1) == expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthesisOrder,
    ::testing::Values(OrderCase{"frames as large as the screen, under the bar", 640, 480, 1, 640, 480, 4},
                      OrderCase{"the same on one thread", 640, 480, 1, 640, 480, 1},
                      OrderCase{"a frame in the middle", 320, 240, 1, 640, 480, 4},
                      OrderCase{"halved on the large screen", 800, 600, 2, 800, 600, 3},
                      OrderCase{"a frame reaching into the bar", 600, 476, 1, 640, 480, 5}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
