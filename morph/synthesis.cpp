// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/synthesis.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "morph/frame_engine.h"
#include "morph/program_input.h"
#include "morph/real48.h"
#include "morph/worker_pool.h"
#include "platform/screen/graphics_kit.h"
#include "platform/memory_pages.h"

namespace {

bool RowsFitRowBuffer() {
  const size_t size = App.rowBuffer.size();
  return App.frameWidth > 0 && App.frameHeight > 0 &&
         static_cast<size_t>(App.frameWidth) * 4 <= size &&
         static_cast<size_t>(App.imageWidth) * 3 <= size;
}

size_t RowBytes() { return static_cast<size_t>(App.frameWidth) * 4; }

// Screen row of frame row `row` (from 1) during the computation, read back through `buffer`
// (a row long) and stored.
void StoreScreenRow(int frameIndex, int row, uint8_t* buffer) {
  ReadScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, 1, buffer);
  uint32_t offset = 0;
  if (FrameRowOffset(frameIndex, row, offset))
    XmsWrite(static_cast<uint32_t>(App.frameWidth) * 4, buffer, offset);
}

// Frame row `row` (from 1), `pixels` long, onto the screen and back into the store.
void DrawAndStoreRow(int frameIndex, int row, const uint8_t* pixels, uint8_t* buffer) {
  WriteScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, 1, pixels);
  StoreScreenRow(frameIndex, row, buffer);
}

const uint8_t* FrameRow(const std::vector<uint8_t>& rows, int row) {
  return rows.data() + (static_cast<size_t>(row) - 1) * RowBytes();
}

// Rows drawn on the main thread, in order with the progress bar's pieces: those the bar and
// its outline can reach (a frame as tall as the screen), and the last, whose read-back the row
// buffer keeps afterwards. Every other row shares no pixel with anything drawn meanwhile, so
// when it is drawn does not change the screen or the store.
bool DrawnInOrder(int row) {
  return row == App.frameHeight || row + App.frameOffsetY >= App.screenHeight - 10;
}

std::vector<uint8_t>& ThreadRow() {
  thread_local std::vector<uint8_t> row;
  row.resize(RowBytes());
  return row;
}

constexpr int ColourTablePieces = 16;  // of 16 start channels each

// What one call prepares for the calls after it: the rows of the next frame and the times of
// the one after that, each made by the workers while this frame is drawn.
struct Pipeline {
  std::vector<uint8_t> shown;
  std::vector<uint8_t> ahead;
  bool aheadReady = false;
  uint16_t aheadIndex = 0;
  Real aheadT = 0;
  // Two sets of times: the next frame's, and the one after it (filled for the next call).
  FrameTimes times[2];
  int nextTimes = 0;
  bool laterReady = false;
  uint16_t laterIndex = 0;
  Real laterT = 0;
};

// Static: what is made ahead outlives the call that made it, until the next call takes it;
// the times hold a 64 KB colour table each.
Pipeline& Pipe() {
  static Pipeline pipe;
  return pipe;
}

// This frame's rows: computed by the call before, or now when it computed none.
void TakeRows(const MorphInput& in, Pipeline& p, Real t, uint16_t frameIndex) {
  const size_t frameBytes = RowBytes() * static_cast<size_t>(App.frameHeight);
  if (p.aheadReady && p.aheadIndex == frameIndex && p.aheadT == t && p.ahead.size() == frameBytes) {
    p.shown.swap(p.ahead);
  } else {
    static FrameTimes times;
    PrepareFrameTimes(in, t, frameIndex, times);
    p.shown.resize(frameBytes);
    ComputeFrame(in, times, p.shown.data());
    p.laterReady = false;
  }
  p.aheadReady = false;
}

// The work of one call, handed to the pool at once: the next frame's rows, this frame's rows
// onto the screen and into the store, and the colour table of the frame after the next.
struct Batch {
  uint16_t frameIndex = 0;
  int nextRows = 0;       // rows of frame frameIndex + 1 to compute, 0 at the sequence's end
  int tablePieces = 0;    // pieces of the colour table of frame frameIndex + 2
  FrameJob next;
  FrameTimes* later = nullptr;
};

Batch PlanBatch(const MorphInput& in, Pipeline& p, uint16_t frameIndex) {
  Batch b;
  b.frameIndex = frameIndex;
  const int n = App.frameCount;
  // Frame k = frameIndex + 1 is followed by frame k + 1 only within a sequence, which ends
  // with DropFramesAhead.
  if (frameIndex + 2 >= n || !EngineInSequence()) return b;
  const Real nextT = FrameTime(frameIndex + 2, n);
  const auto nextIndex = static_cast<uint16_t>(frameIndex + 1);
  if (!(p.laterReady && p.laterIndex == nextIndex && p.laterT == nextT)) {
    p.nextTimes = 0;
    PrepareFrameTimes(in, nextT, nextIndex, p.times[0]);
  }
  p.laterReady = false;
  p.ahead.resize(RowBytes() * static_cast<size_t>(App.frameHeight));
  b.nextRows = App.frameHeight;
  b.next = FrameJob{&p.times[p.nextTimes], 0, p.ahead.data()};
  p.aheadIndex = nextIndex;
  p.aheadT = nextT;
  if (frameIndex + 3 < n) {
    p.laterIndex = static_cast<uint16_t>(frameIndex + 2);
    p.laterT = FrameTime(frameIndex + 3, n);
    b.later = &p.times[1 - p.nextTimes];
    PrepareFrameProgress(in, p.laterT, p.laterIndex, *b.later);
    b.tablePieces = ColourTablePieces;
  }
  return b;
}

void RunBatch(const MorphInput& in, Pipeline& p, const Batch& b) {
  const int h = App.frameHeight;
  const std::function<void(int, int)> task = [&in, &p, &b, h](int index, int thread) {
    if (index < b.nextRows) {
      ComputeRows(in, &b.next, 1, index + 1, index + 1, thread);
    } else if (index < b.nextRows + h) {
      const int row = index - b.nextRows + 1;
      if (!DrawnInOrder(row)) DrawAndStoreRow(b.frameIndex, row, FrameRow(p.shown, row), ThreadRow().data());
    } else {
      const int piece = index - b.nextRows - h;
      FillColourTableRows(*b.later, piece * 256 / ColourTablePieces, (piece + 1) * 256 / ColourTablePieces - 1);
    }
  };
  EngineReserveThreads();
  BeginSharedRows();
  RunTasks(b.nextRows + h + b.tablePieces, task);
  EndSharedRows();
  p.aheadReady = b.nextRows > 0;
  if (b.later != nullptr) {
    p.laterReady = true;
    p.nextTimes = 1 - p.nextTimes;
  }
}

}  // namespace

void PrepareFrameStore() {
  const uint64_t first = static_cast<uint64_t>(std::max(App.frameBase, 0));
  const uint64_t end = std::min<uint64_t>(first + uint64_t{App.frameCount} *
                                                      static_cast<uint64_t>(std::max(App.frameBytes, 0)),
                                          XmsBlockBytes());
  if (end <= first) return;
  XmsPreferLargePages(static_cast<uint32_t>(end - first), static_cast<uint32_t>(first));
  // Pieces on the boundaries of the block's large pages, so that no two threads fault one page.
  const uint64_t firstPiece = first / PreparePieceBytes;
  const auto pieces = static_cast<int>((end + PreparePieceBytes - 1) / PreparePieceBytes - firstPiece);
  RunTasks(pieces, [first, end, firstPiece](int index, int) {
    const uint64_t at = std::max(first, (firstPiece + static_cast<uint64_t>(index)) * PreparePieceBytes);
    const uint64_t to = std::min(end, (firstPiece + static_cast<uint64_t>(index) + 1) * PreparePieceBytes);
    XmsPrepare(static_cast<uint32_t>(to - at), static_cast<uint32_t>(at));
  });
}

void DropFramesAhead() {
  Pipeline& p = Pipe();
  p.aheadReady = false;
  p.laterReady = false;
}

void SynthesizeFrame(Real t, uint16_t frameIndex) {
  if (!RowsFitRowBuffer()) return;
  Pipeline& p = Pipe();
  const MorphInput in = ProgramMorphInput();
  TakeRows(in, p, t, frameIndex);
  RunBatch(in, p, PlanBatch(in, p, frameIndex));
  const int scale = SourceScale();
  for (int row = 1; row <= App.frameHeight; ++row) {
    if (DrawnInOrder(row)) DrawAndStoreRow(frameIndex, row, FrameRow(p.shown, row), App.rowBuffer.data());
    if (row % 5 == 0)
      UpdateProgress(static_cast<uint8_t>(frameIndex), static_cast<uint16_t>(scale * row));
  }
}

namespace {

// Row `row` of a key frame the way the screen gets it pixel by pixel: through the row buffer.
void StoreKeyFrameRow(uint8_t which, int row) {
  const int scale = SourceScale();
  XmsRead(static_cast<uint32_t>(App.imageWidth) * 3,
          static_cast<uint32_t>(StoreImageRowOffset(which, scale * row, App.imageWidth, App.imageHeight)),
          App.rowBuffer.data());
  for (int col = 1; col <= App.frameWidth; ++col) {
    const uint8_t* pixel = App.rowBuffer.data() + 3 * (scale * col - 1);
    PutPixel(col + App.frameOffsetX, row + App.frameOffsetY, pixel[0], pixel[1], pixel[2]);
  }
  StoreScreenRow(which == 1 ? 0 : App.frameCount - 1, row, App.rowBuffer.data());
}

}  // namespace

void StoreKeyFrame(uint8_t which) {
  if (which != 1 && which != 2) return;
  if (!RowsFitRowBuffer()) return;
  // Drawn by exclusive-or, each pixel would depend on what lay there before.
  const int shared = XorDrawing() ? 0 : App.frameHeight - 1;
  if (shared > 0) {
    const int frameIndex = which == 1 ? 0 : App.frameCount - 1;
    const MorphInput in = ProgramMorphInput();
    BeginSharedRows();
    RunTasks(shared, [&in, which, frameIndex](int index, int) {
      std::vector<uint8_t>& pixels = ThreadRow();
      thread_local std::vector<uint8_t> readBack;
      readBack.resize(pixels.size());
      KeyFrameRow(in, which, index + 1, pixels.data());
      DrawAndStoreRow(frameIndex, index + 1, pixels.data(), readBack.data());
    });
    EndSharedRows();
  }
  // The last row as always, so that the row buffer holds its read-back afterwards.
  for (int row = shared + 1; row <= App.frameHeight; ++row) StoreKeyFrameRow(which, row);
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
