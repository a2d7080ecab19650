// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/synthesis.h"

#include <functional>
#include <vector>

#include "files/frame_store.h"
#include "morph/frame_engine.h"
#include "morph/frame_size.h"
#include "morph/real48.h"
#include "morph/worker_pool.h"
#include "platform/graphics_kit.h"

namespace {

bool RowsFitRowBuffer() {
  const size_t size = App.rowBuffer.size();
  return App.frameWidth > 0 && App.frameHeight > 0 &&
         static_cast<size_t>(App.frameWidth) * 4 <= size &&
         static_cast<size_t>(App.imageWidth) * 3 <= size;
}

// Screen row of frame row `row` (from 1) during the computation, read back and stored.
void StoreScreenRow(int frameIndex, int row) {
  ReadScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, 1,
                  App.rowBuffer.data());
  uint32_t offset = 0;
  if (FrameRowOffset(frameIndex, row, offset))
    XmsWrite(static_cast<uint32_t>(App.frameWidth) * 4, App.rowBuffer.data(), offset);
}

}  // namespace

namespace {

// The frame after the one on screen, computed by the workers while the screen work of the
// one before goes on; taken when it is the frame asked for next.
struct NextFrame {
  bool running = false;
  Real t = 0;
  uint16_t frameIndex = 0;
  FrameTimes times;
  std::vector<uint8_t> rows;
  std::function<void(int, int)> task;
};

// Static: the frame begun ahead outlives the call that began it, until the next call takes it.
NextFrame& Next() {
  static NextFrame next;
  return next;
}

// Static: every frame of a computation has the same size, so the rows are sized once.
std::vector<uint8_t>& CurrentRows() {
  static std::vector<uint8_t> rows;
  return rows;
}

void BeginNextFrame(uint16_t frameIndex) {
  NextFrame& next = Next();
  const int k = frameIndex + 1;  // frame k + 1 has the index k
  // Only a sequence says which frame comes next, and ends with FinishNextFrame.
  if (k + 1 >= App.frameCount || !EngineInSequence()) return;
  next.t = FrameTime(k + 1, App.frameCount);
  next.frameIndex = static_cast<uint16_t>(frameIndex + 1);
  PrepareFrameTimes(next.t, next.frameIndex, next.times);
  next.rows.resize(static_cast<size_t>(App.frameWidth) * 4 * static_cast<size_t>(App.frameHeight));
  next.task = [&next](int index, int thread) {
    const FrameJob job{&next.times, 0, next.rows.data()};
    ComputeRows(&job, 1, index + 1, index + 1, thread);
  };
  EngineReserveThreads();
  StartTasks(App.frameHeight, next.task);
  next.running = true;
}

}  // namespace

void FinishNextFrame() {
  NextFrame& next = Next();
  if (!next.running) return;
  FinishTasks();
  next.running = false;
}

void SynthesizeFrame(Real t, uint16_t frameIndex) {
  if (!RowsFitRowBuffer()) return;
  NextFrame& next = Next();
  std::vector<uint8_t>& rows = CurrentRows();
  const size_t rowBytes = static_cast<size_t>(App.frameWidth) * 4;
  const bool ready = next.running && next.frameIndex == frameIndex && next.t == t &&
                     next.rows.size() == rowBytes * static_cast<size_t>(App.frameHeight);
  FinishNextFrame();
  if (ready) {
    rows.swap(next.rows);
  } else {
    // Static, not on the stack: the times hold a 64 KB colour table.
    static FrameTimes times;
    PrepareFrameTimes(t, frameIndex, times);
    rows.resize(rowBytes * static_cast<size_t>(App.frameHeight));
    ComputeFrame(times, rows.data());
  }
  BeginNextFrame(frameIndex);
  const int scale = SourceScale();
  for (int row = 1; row <= App.frameHeight; ++row) {
    WriteScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, 1,
                     rows.data() + (static_cast<size_t>(row) - 1) * rowBytes);
    StoreScreenRow(frameIndex, row);
    if (row % 5 == 0)
      UpdateProgress(static_cast<uint8_t>(frameIndex), static_cast<uint16_t>(scale * row));
  }
}

void StoreKeyFrame(uint8_t which) {
  if (which != 1 && which != 2) return;
  if (!RowsFitRowBuffer()) return;
  const int scale = SourceScale();
  const int frameIndex = which == 1 ? 0 : App.frameCount - 1;
  const uint32_t imageOffset = which == 1 ? 0 : static_cast<uint32_t>(App.frameBase / 2);
  const uint32_t imageRowBytes = static_cast<uint32_t>(App.imageWidth) * 3;
  for (int row = 1; row <= App.frameHeight; ++row) {
    XmsRead(imageRowBytes, imageOffset + static_cast<uint32_t>(scale * row - 1) * imageRowBytes,
            App.rowBuffer.data());
    for (int col = 1; col <= App.frameWidth; ++col) {
      const uint8_t* pixel = App.rowBuffer.data() + 3 * (scale * col - 1);
      PutPixel(col + App.frameOffsetX, row + App.frameOffsetY, pixel[0], pixel[1], pixel[2]);
    }
    StoreScreenRow(frameIndex, row);
  }
}

void UpdateProgress(uint8_t frameIndex, uint16_t sourceRow) {
  const int n = App.frameCount;
  const int h1 = App.images[1].bmp.Height;
  // Neither happens in a computation the program starts; they would divide by zero.
  if (n <= 2 || h1 == 0) return;
  const Real done = StoreReal(((frameIndex - 1) + static_cast<Real>(sourceRow) / h1) / (n - 2));
  const int span = App.screenWidth - 8;
  const int64_t x = RoundEven(App.progressDone * span) + 4;
  const int64_t w = RoundEven((done - App.progressDone) * span) + 1;
  FillBox(static_cast<int>(x), App.screenHeight - 7, static_cast<int>(w), 4, 196, 63, 0);
  App.progressDone = done;
}
