// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/frame_render.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "morph/frame_engine.h"
#include "morph/worker_pool.h"

namespace {

// The unit of work: a few rows through a group of frames. The ring holds two groups, so
// that one is handed over while the next is computed. A group of frames shares the work of
// finding what its pixels take from the points; where that is kept for the whole sequence,
// smaller groups keep the ring small.
constexpr int BandRows = 4;
constexpr int MaxGroupFrames = 8;
constexpr int KeptGroupFrames = 4;
constexpr int RingGroups = 2;
// The ring's frames of 4 bytes a pixel take at most this, or one frame a group: a group of
// large frames has fewer of them.
constexpr size_t RingBudgetBytes = size_t{32} << 20;
// Outputs of a file per frame write a few frames at once: more would only add buffers. Each
// may need a buffer of its own, so large frames are written fewer at once.
constexpr int MaxWritingAtOnce = 4;
constexpr size_t WritingBudgetBytes = size_t{16} << 20;
// What the threads' own buffers and scratch may take together. Beyond it fewer threads take
// part, so that the memory does not grow with the thread count; each of them is as fast.
constexpr size_t ThreadsBudgetBytes = size_t{64} << 20;

// The threads that take part when each needs perThread bytes of its own: at least one.
int ThreadsWithin(size_t perThread) {
  const size_t fit = ThreadsBudgetBytes / std::max<size_t>(perThread, 1);
  return static_cast<int>(std::clamp<size_t>(fit, 1, static_cast<size_t>(EngineThreads())));
}

size_t FrameRowsBytes(const MorphInput& in) {
  return static_cast<size_t>(std::max(in.frameWidth, 0)) * 4 * static_cast<size_t>(std::max(in.frameHeight, 0));
}

// The frames of a group in the ring: as many as the kind of work shares, within the ring's budget.
int GroupFrames(const MorphInput& in) {
  const size_t fit = RingBudgetBytes / (RingGroups * std::max<size_t>(FrameRowsBytes(in), 1));
  return static_cast<int>(std::clamp<size_t>(fit, 1, EngineKeepsPixelSums() ? KeptGroupFrames : MaxGroupFrames));
}

struct Slot {
  // Left unwritten until a frame's rows go in, so that the workers fault its pages.
  std::unique_ptr<uint8_t[]> rows;
  std::unique_ptr<FrameTimes> times;
};

class RingRender {
 public:
  RingRender(const MorphInput& in, int first, int last, const RenderOutputs& outputs)
      : in_(in), outputs_(outputs), first_(first), total_(last - first + 1), n_(in.frameCount),
        groupFrames_(GroupFrames(in)),
        ringSlots_(groupFrames_ * RingGroups), threads_(ThreadsWithin(EngineThreadScratchBytes(in))),
        writers_(static_cast<int>(std::clamp<size_t>(WritingBudgetBytes / std::max<size_t>(FrameRowsBytes(in), 1), 1,
                                                     MaxWritingAtOnce))) {
    bandCount_ = (in_.frameHeight + BandRows - 1) / BandRows;
    groupCount_ = (total_ + groupFrames_ - 1) / groupFrames_;
    perGroup_ = groupFrames_ + bandCount_;
    const size_t frameBytes = FrameRowsBytes(in_);
    const int slots = std::min(ringSlots_, total_);
    slots_.resize(static_cast<size_t>(slots));
    for (Slot& slot : slots_) {
      slot.rows = std::unique_ptr<uint8_t[]>(new uint8_t[frameBytes]);
      slot.times = std::make_unique<FrameTimes>();
    }
    prepared_ = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(groupCount_));
    bandsDone_ = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(groupCount_));
    for (int g = 0; g < groupCount_; ++g) {
      prepared_[static_cast<size_t>(g)].store(0);
      bandsDone_[static_cast<size_t>(g)].store(0);
    }
    handed_.assign(static_cast<size_t>(groupCount_), 0);
    ready_.assign(static_cast<size_t>(total_), false);
    outputsDone_.assign(static_cast<size_t>(total_), 0);
    needs_ = (outputs_.anyOrder ? 1 : 0) + (outputs_.inOrder ? 1 : 0);
  }

  bool Run() {
    // After the frames' own tasks, one per thread that only helps hand the last ones over.
    RunTasks(groupCount_ * perGroup_ + threads_, [this](int index, int thread) { Task(index, thread); }, threads_);
    return stopAt_ == NoStop;
  }

 private:
  int FramesIn(int group) const { return std::min(total_, (group + 1) * groupFrames_) - group * groupFrames_; }
  Slot& SlotOf(int index) { return slots_[static_cast<size_t>(index % ringSlots_)]; }
  bool KeyFrame(int index) const { return first_ + index == 1 || first_ + index == n_; }
  // Frames after one an output refused are neither computed nor handed over.
  bool Skipped(int index) const { return index > stopAt_.load(); }

  void Task(int index, int thread) {
    if (index >= groupCount_ * perGroup_) {
      WaitUntil([this] { return handedTotal_ == total_; });
      return;
    }
    const int group = index / perGroup_;
    const int part = index % perGroup_;
    // The ring's slots of this group are free once the group before the last is handed over.
    WaitUntil([&] { return group < handedGroups_ + RingGroups; });
    if (part < groupFrames_) {
      Prepare(group, part);
    } else {
      WaitUntil([&] { return prepared_[static_cast<size_t>(group)] == FramesIn(group); });
      ComputeBand(group, part - groupFrames_, thread);
    }
  }

  void Prepare(int group, int part) {
    const int index = group * groupFrames_ + part;
    if (part < FramesIn(group) && !Skipped(index) && !KeyFrame(index)) {
      const int k = first_ + index;
      PrepareFrameTimes(in_, FrameTime(k, n_), static_cast<uint16_t>(k - 1), *SlotOf(index).times);
    }
    if (part < FramesIn(group)) prepared_[static_cast<size_t>(group)].fetch_add(1);
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
  }

  void ComputeBand(int group, int band, int thread) {
    const int firstRow = band * BandRows + 1;
    const int lastRow = std::min(in_.frameHeight, firstRow + BandRows - 1);
    if (!Skipped(group * groupFrames_)) {
      FrameJob jobs[MaxGroupFrames];
      const int count = FramesIn(group);
      for (int j = 0; j < count; ++j) {
        const int index = group * groupFrames_ + j;
        Slot& slot = SlotOf(index);
        jobs[j].rows = slot.rows.get();
        jobs[j].times = KeyFrame(index) ? nullptr : slot.times.get();
        jobs[j].which = first_ + index == 1 ? 1 : 2;
      }
      ComputeRows(in_, jobs, count, firstRow, lastRow, thread);
    }
    if (bandsDone_[static_cast<size_t>(group)].fetch_add(1) + 1 == bandCount_) {
      std::unique_lock<std::mutex> lock(mutex_);
      for (int j = 0; j < FramesIn(group); ++j) {
        const int index = group * groupFrames_ + j;
        ready_[static_cast<size_t>(index)] = true;
        if (outputs_.anyOrder) queue_.push_back(index);
        if (needs_ == 0) Handed(index);
      }
      mayHandOver_ = true;
      changed_.notify_all();
      HandOver(lock);
    } else if (mayHandOver_.load()) {
      std::unique_lock<std::mutex> lock(mutex_);
      HandOver(lock);
    }
  }

  // Hands over what is ready, as far as the outputs' order allows; the lock is held between.
  void HandOver(std::unique_lock<std::mutex>& lock) {
    for (;;) {
      int index = -1;
      const bool ordered = outputs_.inOrder && !delivering_ && nextInOrder_ < total_ &&
                           ready_[static_cast<size_t>(nextInOrder_)];
      if (ordered) {
        index = nextInOrder_++;
        delivering_ = true;
      } else if (!queue_.empty() && writing_ < writers_) {
        index = queue_.front();
        queue_.pop_front();
        ++writing_;
      } else {
        // A hint for the threads that look without the lock; whoever makes work sets it again.
        mayHandOver_ = !queue_.empty() || (outputs_.inOrder && nextInOrder_ < total_ &&
                                           ready_[static_cast<size_t>(nextInOrder_)]);
        return;
      }
      if (!Skipped(index)) {
        lock.unlock();
        const uint8_t* rows = SlotOf(index).rows.get();
        const bool ok = ordered ? outputs_.inOrder(first_ + index, rows) : outputs_.anyOrder(first_ + index, rows);
        lock.lock();
        if (!ok && index < stopAt_) stopAt_ = index;
      }
      if (ordered) {
        delivering_ = false;
      } else {
        --writing_;
      }
      if (++outputsDone_[static_cast<size_t>(index)] == needs_) Handed(index);
      changed_.notify_all();
    }
  }

  // Every output has had the frame, so its slot may take another.
  void Handed(int index) {
    const int group = index / groupFrames_;
    if (++handed_[static_cast<size_t>(group)] == FramesIn(group)) {
      while (handedGroups_ < groupCount_ && handed_[static_cast<size_t>(handedGroups_)] == FramesIn(handedGroups_))
        ++handedGroups_;
    }
    ++handedTotal_;
    if (!Skipped(index) && outputs_.progress) outputs_.progress(handedTotal_, total_);
  }

  // Waits for a condition on the shared counts, handing frames over meanwhile so that no
  // thread sits idle while finished frames wait.
  template <class Condition>
  void WaitUntil(Condition condition) {
    // Most tasks find their condition met and nothing to hand over: they take no lock.
    if (condition() && !mayHandOver_.load()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      HandOver(lock);
      if (condition()) return;
      changed_.wait(lock);
    }
  }

  const MorphInput& in_;
  const RenderOutputs& outputs_;
  const int first_;
  const int total_;
  const int n_;
  const int groupFrames_;
  const int ringSlots_;
  const int threads_;
  const int writers_;
  int bandCount_ = 0;
  int groupCount_ = 0;
  int perGroup_ = 0;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Read without the lock by the conditions of WaitUntil.
  std::unique_ptr<std::atomic<int>[]> prepared_;
  std::unique_ptr<std::atomic<int>[]> bandsDone_;
  std::atomic<bool> mayHandOver_{false};
  std::vector<int> handed_;
  std::vector<bool> ready_;
  std::vector<uint8_t> outputsDone_;
  int needs_ = 0;
  std::deque<int> queue_;
  std::atomic<int> handedGroups_{0};
  std::atomic<int> handedTotal_{0};
  int nextInOrder_ = 0;
  bool delivering_ = false;
  int writing_ = 0;
  static constexpr int NoStop = 1 << 30;
  std::atomic<int> stopAt_{NoStop};
};

// Frames for outputs that take them in any order, where every row's sums are kept: once the
// sums are built on every thread, each thread computes a whole frame alone into a buffer of
// its own and hands it over, with no barrier and no lock between frames.
class FramePerThread {
 public:
  FramePerThread(const MorphInput& in, int first, int last, const RenderOutputs& outputs)
      : in_(in), outputs_(outputs), first_(first), total_(last - first + 1), n_(in.frameCount),
        threads_(ThreadsWithin(EngineThreadScratchBytes(in) + FrameBytes() + sizeof(FrameTimes))),
        buffers_(static_cast<size_t>(threads_)), times_(static_cast<size_t>(threads_)) {}

  bool Run() {
    const int bands = (in_.frameHeight + BandRows - 1) / BandRows;
    RunTasks(bands, [this](int band, int thread) {
      BuildSequenceSums(in_, band * BandRows + 1, std::min(in_.frameHeight, (band + 1) * BandRows), thread);
    }, threads_);
    RunTasks(total_, [this](int index, int thread) { Frame(index, static_cast<size_t>(thread)); }, threads_);
    return stopAt_ == NoStop;
  }

 private:
  void Frame(int index, size_t thread) {
    // Frames after one an output refused are neither computed nor handed over.
    if (index > stopAt_.load()) return;
    const int k = first_ + index;
    const bool files = static_cast<bool>(outputs_.files.take);
    FrameJob job;
    job.pixelBytes = files ? 3 : 4;
    std::unique_ptr<uint8_t[]>& buffer = buffers_[thread];
    if (buffer == nullptr) {
      // Made by the thread that uses it, so that its pages are faulted there.
      buffer = std::unique_ptr<uint8_t[]>(new uint8_t[FrameBytes()]);
      if (files) outputs_.files.prepare(buffer.get());
    }
    job.rows = files ? buffer.get() + outputs_.files.topRow : buffer.get();
    job.rowStride = files ? outputs_.files.rowStride : 0;
    if (k == 1 || k == n_) {
      job.which = k == 1 ? 1 : 2;
    } else {
      std::unique_ptr<FrameTimes>& times = times_[thread];
      if (times == nullptr) times = std::make_unique<FrameTimes>();
      PrepareFrameTimes(in_, FrameTime(k, n_), static_cast<uint16_t>(k - 1), *times);
      job.times = times.get();
    }
    ComputeRows(in_, &job, 1, 1, in_.frameHeight, static_cast<int>(thread));
    const bool ok = files ? outputs_.files.take(k, buffer.get()) : outputs_.anyOrder(k, buffer.get());
    if (!ok) {
      int stop = stopAt_.load();
      while (index < stop && !stopAt_.compare_exchange_weak(stop, index)) {
      }
    }
    if (outputs_.progress) {
      std::lock_guard<std::mutex> lock(mutex_);
      outputs_.progress(++done_, total_);
    }
  }

  // A thread's buffer: a whole file, or a frame of 4 bytes a pixel.
  size_t FrameBytes() const {
    return outputs_.files.take ? outputs_.files.bytes : FrameRowsBytes(in_);
  }

  const MorphInput& in_;
  const RenderOutputs& outputs_;
  const int first_;
  const int total_;
  const int n_;
  const int threads_;
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;
  std::vector<std::unique_ptr<FrameTimes>> times_;
  std::mutex mutex_;
  long done_ = 0;
  static constexpr int NoStop = 1 << 30;
  std::atomic<int> stopAt_{NoStop};
};

// File buffers for the ring's frames, as many as are written at once.
class FileBuffers {
 public:
  explicit FileBuffers(const FrameFiles& files) : files_(files) {}
  std::unique_ptr<uint8_t[]> Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<uint8_t[]> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
      }
    }
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[files_.bytes]);
    files_.prepare(buffer.get());
    return buffer;
  }
  void Give(std::unique_ptr<uint8_t[]> buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(buffer));
  }

 private:
  const FrameFiles& files_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<uint8_t[]>> free_;
};

// A frame's rows of 4 bytes a pixel into a file's layout.
void PackRows(const MorphInput& in, const FrameFiles& files, const uint8_t* rows, uint8_t* file) {
  const size_t width = static_cast<size_t>(in.frameWidth);
  for (int row = 1; row <= in.frameHeight; ++row) {
    const uint8_t* from = rows + static_cast<size_t>(row - 1) * width * 4;
    uint8_t* to = file + static_cast<ptrdiff_t>(files.topRow) + (row - 1) * files.rowStride;
    for (size_t x = 0; x < width; ++x, from += 4, to += 3) std::memcpy(to, from, 3);
  }
}

}  // namespace

bool RenderFrames(const MorphInput& in, int firstFrame, int lastFrame, const RenderOutputs& outputs) {
  firstFrame = std::max(firstFrame, 1);
  lastFrame = std::min(lastFrame, in.frameCount);
  if (firstFrame > lastFrame || in.frameWidth <= 0 || in.frameHeight <= 0) return true;
  EngineBeginSequence(in);
  bool complete = false;
  if (!outputs.inOrder && (outputs.anyOrder || outputs.files.take) && EngineKeepsEveryRowsSums()) {
    FramePerThread render(in, firstFrame, lastFrame, outputs);
    complete = render.Run();
  } else if (outputs.files.take) {
    // The ring's frames go into the files' layout as they are handed over.
    FileBuffers buffers(outputs.files);
    RenderOutputs packed = outputs;
    packed.anyOrder = [&](int k, const uint8_t* rows) {
      std::unique_ptr<uint8_t[]> file = buffers.Take();
      PackRows(in, outputs.files, rows, file.get());
      const bool ok = outputs.files.take(k, file.get());
      buffers.Give(std::move(file));
      return ok;
    };
    packed.files = FrameFiles{};
    RingRender render(in, firstFrame, lastFrame, packed);
    complete = render.Run();
  } else {
    RingRender render(in, firstFrame, lastFrame, outputs);
    complete = render.Run();
  }
  EngineEndSequence();
  return complete;
}
