// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/frames_ahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "morph/frame_engine.h"
#include "morph/program_input.h"
#include "morph/synthesis.h"
#include "morph/worker_pool.h"
#include "platform/memory_pages.h"
#include "platform/screen/graphics_kit.h"

namespace {

// Slots beyond one a thread: a frame or two that finish early wait there instead of holding up
// their thread until the screen has taken the frame before them.
constexpr int SpareSlots = 3;
constexpr int BandRows = 4;
constexpr int Stopped = -1;
// Rows drawn and read back in one go: a few rows of the widest frame fit the first-level cache.
constexpr int DrawnRowsAtOnce = 8;

// A thread waits for a frame, or for a slot, by looking again for this long, giving its
// processor away between looks, before it sleeps: the next frame is usually a moment away.
constexpr auto DrawerLooksFor = std::chrono::microseconds(1000);
constexpr auto WorkerLooksFor = std::chrono::microseconds(100);

struct alignas(64) Slot {
  std::atomic<int> ready{0};    // the frame whose rows the slot holds; 0 for none
  std::atomic<int> freeFor{0};  // the frame that may go in next, Stopped once drawing has ended
  uint8_t* rows = nullptr;
};

// Until done(value) holds, looking again for `looks`, then sleeping until the value changes.
template <typename Done>
int WaitFor(const std::atomic<int>& value, std::chrono::microseconds looks, const Done& done) {
  int v = value.load(std::memory_order_acquire);
  const auto until = std::chrono::steady_clock::now() + looks;
  while (!done(v) && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
    v = value.load(std::memory_order_acquire);
  }
  while (!done(v)) {
    value.wait(v, std::memory_order_acquire);
    v = value.load(std::memory_order_acquire);
  }
  return v;
}

bool RowsFitRowBuffer() {
  const size_t size = App.rowBuffer.size();
  return App.frameWidth > 0 && App.frameHeight > 0 && static_cast<size_t>(App.frameWidth) * 4 <= size &&
         static_cast<size_t>(App.imageWidth) * 3 <= size;
}

// The frame's first rows that share no pixel with the progress bar and its outline, and are not
// the last row (whose read-back the row buffer keeps): when they are drawn within their frame
// changes neither the screen nor the store, so they go several at a time.
int RowsBeforeTheBar() {
  const int clear = App.screenHeight - 11 - App.frameOffsetY;
  return std::clamp(clear, 0, App.frameHeight - 1);
}

class FramesAhead {
 public:
  explicit FramesAhead(const MorphInput& in)
      : in_(in), n_(in.frameCount), first_(App.frameCounter), threads_(EngineThreads()),
        // One thread draws each frame as soon as it has computed it: one slot is all it uses.
        slotCount_(threads_ == 1 ? 1 : std::max(1, std::min(threads_ + SpareSlots, n_ - first_))),
        frameBytes_(static_cast<size_t>(in.frameWidth) * 4 * static_cast<size_t>(in.frameHeight)),
        slots_(static_cast<size_t>(slotCount_)), times_(static_cast<size_t>(threads_)), next_(first_) {
    const uint64_t bytes = uint64_t{frameBytes_} * static_cast<uint64_t>(slotCount_);
    // Each slot is written whole before it is read: its pages are made by the worker that
    // first fills it, large where the host has them.
    memory_ = MapZeroedPages(bytes);
    if (memory_ != nullptr) PreferLargePages(memory_, bytes);
    for (int i = 0; i < slotCount_; ++i) {
      Slot& slot = slots_[static_cast<size_t>(i)];
      slot.rows = memory_ == nullptr ? nullptr : memory_ + static_cast<size_t>(i) * frameBytes_;
      slot.freeFor.store(first_ + i);
    }
  }
  ~FramesAhead() { UnmapPages(memory_, uint64_t{frameBytes_} * static_cast<uint64_t>(slotCount_)); }
  FramesAhead(const FramesAhead&) = delete;
  FramesAhead& operator=(const FramesAhead&) = delete;

  bool Usable() const { return memory_ != nullptr; }

  void Run(const std::function<bool()>& goOn) {
    const std::function<void()> draw = [this, &goOn] {
      while (goOn()) {
        const int k = App.frameCounter;
        Draw(k, Take(k));
        SlotOf(k).freeFor.store(k + slotCount_, std::memory_order_release);
        SlotOf(k).freeFor.notify_all();
        ++App.frameCounter;
      }
      Stop();
    };
    RunTasksBeside(threads_ - 1, [this](int, int thread) { Work(thread); }, draw);
  }

 private:
  Slot& SlotOf(int k) { return slots_[static_cast<size_t>((k - first_) % slotCount_)]; }

  void Compute(int k, int thread) {
    // The store's pages for the frame, made here so that the drawing thread does not stop for them.
    uint32_t stored = 0;
    if (FrameRowOffset(k - 1, 1, stored)) XmsPrepare(static_cast<uint32_t>(frameBytes_), stored);
    std::unique_ptr<FrameTimes>& times = times_[static_cast<size_t>(thread)];
    if (times == nullptr) times = std::make_unique<FrameTimes>();
    PrepareFrameTimes(in_, FrameTime(k, n_), static_cast<uint16_t>(k - 1), *times);
    Slot& slot = SlotOf(k);
    const FrameJob job{times.get(), 0, slot.rows};
    ComputeRows(in_, &job, 1, 1, in_.frameHeight, thread);
    slot.ready.store(k, std::memory_order_release);
    slot.ready.notify_all();
  }

  // A worker takes the frames in order, each once its slot is free, until none is left.
  void Work(int thread) {
    for (;;) {
      if (stopped_.load()) return;
      const int k = next_.fetch_add(1);
      if (k >= n_) return;
      const int free = WaitFor(SlotOf(k).freeFor, WorkerLooksFor, [k](int f) { return f == k || f == Stopped; });
      if (free == Stopped) return;
      Compute(k, thread);
    }
  }

  // Frame k's rows: the drawing thread computes them itself when no worker has taken them yet.
  const uint8_t* Take(int k) {
    Slot& slot = SlotOf(k);
    int unclaimed = k;
    if (slot.ready.load(std::memory_order_acquire) != k && next_.compare_exchange_strong(unclaimed, k + 1)) {
      Compute(k, 0);
    } else {
      WaitFor(slot.ready, DrawerLooksFor, [k](int ready) { return ready == k; });
    }
    return slot.rows;
  }

  void Stop() {
    stopped_.store(true);
    for (Slot& slot : slots_) {
      slot.freeFor.store(Stopped, std::memory_order_release);
      slot.freeFor.notify_all();
    }
  }

  // Row `row` (from 1) drawn and read back into the row buffer, then stored, as the screen
  // path does it.
  void DrawAndStoreRow(int frameIndex, int row, const uint8_t* pixels) {
    const int x = App.frameOffsetX + 1, y = row + App.frameOffsetY;
    WriteScreenBlock(x, y, App.frameWidth, 1, pixels);
    ReadScreenBlock(x, y, App.frameWidth, 1, App.rowBuffer.data());
    uint32_t offset = 0;
    if (FrameRowOffset(frameIndex, row, offset))
      XmsWrite(static_cast<uint32_t>(App.frameWidth) * 4, App.rowBuffer.data(), offset);
  }

  void Draw(int k, const uint8_t* rows) {
    const int frameIndex = k - 1;
    const size_t rowBytes = static_cast<size_t>(App.frameWidth) * 4;
    const int block = RowsBeforeTheBar();
    uint32_t offset = 0;
    uint8_t* stored = FrameRowOffset(frameIndex, 1, offset)
                          ? XmsSpan(static_cast<uint32_t>(rowBytes * static_cast<size_t>(block)), offset)
                          : nullptr;
    int row = 1;
    // Read back straight into the store, where the rows lie one after the other as on the
    // screen, a few rows at a time: they are read back while they are still in the cache.
    for (; stored != nullptr && row + DrawnRowsAtOnce - 1 <= block; row += DrawnRowsAtOnce) {
      const size_t at = static_cast<size_t>(row - 1) * rowBytes;
      WriteScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, DrawnRowsAtOnce, rows + at);
      ReadScreenBlock(App.frameOffsetX + 1, row + App.frameOffsetY, App.frameWidth, DrawnRowsAtOnce, stored + at);
    }
    const int scale = SourceScale();
    for (int r = 1; r <= App.frameHeight; ++r) {
      if (r >= row) DrawAndStoreRow(frameIndex, r, rows + static_cast<size_t>(r - 1) * rowBytes);
      if (r % 5 == 0) UpdateProgress(static_cast<uint8_t>(frameIndex), static_cast<uint16_t>(scale * r));
    }
  }

  const MorphInput& in_;
  const int n_;
  const int first_;
  const int threads_;
  const int slotCount_;
  const size_t frameBytes_;
  uint8_t* memory_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<FrameTimes>> times_;
  std::atomic<int> next_;
  std::atomic<bool> stopped_{false};
};

bool FramesAheadPossible(const MorphInput& in) {
  return EngineKeepsEveryRowsSums() && RowsFitRowBuffer() && in.frameWidth == App.frameWidth &&
         in.frameHeight == App.frameHeight && in.frameCount == App.frameCount;
}

}  // namespace

bool PrepareFramesAhead(const MorphInput& in) {
  if (!FramesAheadPossible(in)) return false;
  const uint64_t first = static_cast<uint64_t>(std::max(App.frameBase, 0));
  const uint64_t end = std::min<uint64_t>(
      first + uint64_t{App.frameCount} * static_cast<uint64_t>(std::max(App.frameBytes, 0)), XmsBlockBytes());
  if (end > first) XmsPreferLargePages(static_cast<uint32_t>(end - first), static_cast<uint32_t>(first));
  // A key frame's large page is made by one thread while the others would wait for it: here
  // both are made first, beside the sums.
  const int bands = (in.frameHeight + BandRows - 1) / BandRows;
  RunTasks(2 + bands, [&in](int index, int thread) {
    if (index >= 2) {
      const int band = index - 2;
      BuildSequenceSums(in, band * BandRows + 1, std::min(in.frameHeight, (band + 1) * BandRows), thread);
      return;
    }
    uint32_t offset = 0;
    if (FrameRowOffset(index == 0 ? 0 : App.frameCount - 1, 1, offset))
      XmsPrepare(static_cast<uint32_t>(App.frameBytes), offset);
  });
  return true;
}

bool ComputeFramesAhead(const MorphInput& in, const std::function<bool()>& goOn) {
  if (!FramesAheadPossible(in)) return false;
  FramesAhead frames(in);
  if (!frames.Usable()) return false;
  frames.Run(goOn);
  return true;
}
