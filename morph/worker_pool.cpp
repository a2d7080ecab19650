// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

int CoreCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
}

// A thread that runs out of work first looks again for this long, giving its processor away
// between looks: the next batch (or the last task of this one) is usually a moment away, and
// sleeping and being woken costs far more. On a busy machine the looks cost the others little.
constexpr auto LookAgainFor = std::chrono::microseconds(100);

// Until done() or LookAgainFor has passed; then done() is to be waited for by sleeping.
template <typename Done>
void LookAgain(const Done& done) {
  const auto until = std::chrono::steady_clock::now() + LookAgainFor;
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// Each worker sleeps on a bell of its own, and a worker that is woken first wakes two more:
// the thread that hands out a batch wakes two workers, not all of them. Waking a sleeping
// thread is dear (on a virtual machine, tens of microseconds each), and a computation hands
// out a batch every frame.
struct alignas(64) Bell {
  std::atomic<uint32_t> rung{0};  // the last batch rung for, 0 before any
};

class WorkerPool {
 public:
  ~WorkerPool() { Stop(); }

  void Resize(int threads) {
    if (threads == Threads()) return;
    Stop();
    bells_ = std::make_unique<Bell[]>(static_cast<size_t>(std::max(threads - 1, 0)));
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { WorkLoop(t); });
  }

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  void Run(int taskCount, const std::function<void(int, int)>& task, int maxThreads,
           const std::function<void()>* beside = nullptr) {
    const int active = std::min({Threads(), std::max(taskCount, 1), maxThreads > 0 ? maxThreads : Threads()});
    if (active == 1) {
      if (beside != nullptr) (*beside)();
      for (int i = 0; i < taskCount; ++i) task(i, 0);
      return;
    }
    task_ = &task;
    taskCount_ = taskCount;
    nextTask_.store(0);
    active_ = active;
    busyWorkers_.store(active - 1);
    RingFrom(0, NextBatch());
    if (beside != nullptr) (*beside)();
    TakeTasks(0);
    LookAgain([this] { return busyWorkers_.load() == 0; });
    for (int busy = busyWorkers_.load(); busy != 0; busy = busyWorkers_.load()) busyWorkers_.wait(busy);
    task_ = nullptr;
  }

 private:
  uint32_t NextBatch() {
    uint32_t batch = ++batch_;
    if (batch == 0) batch = ++batch_;  // 0 means "never rung"
    return batch;
  }

  // Thread t (0: the caller) wakes the two after it in a binary tree over the workers; the
  // threads of a batch (0 ... active_ - 1) are a subtree, since each one's parent comes before.
  void RingFrom(int t, uint32_t batch) {
    for (const int next : {2 * t + 1, 2 * t + 2}) {
      if (next >= active_) return;
      Bell& bell = bells_[static_cast<size_t>(next - 1)];
      bell.rung.store(batch);
      bell.rung.notify_one();
    }
  }

  void TakeTasks(int thread) {
    for (;;) {
      const int index = nextTask_.fetch_add(1);
      if (index >= taskCount_) return;
      (*task_)(index, thread);
    }
  }

  void WorkLoop(int thread) {
    Bell& bell = bells_[static_cast<size_t>(thread - 1)];
    uint32_t seen = 0;
    for (;;) {
      uint32_t batch = 0;
      LookAgain([&bell, seen] { return bell.rung.load() != seen; });
      while ((batch = bell.rung.load()) == seen) bell.rung.wait(seen);
      seen = batch;
      RingFrom(thread, batch);
      if (stopping_.load()) return;
      TakeTasks(thread);
      if (busyWorkers_.fetch_sub(1) == 1) busyWorkers_.notify_one();
    }
  }

  void Stop() {
    if (workers_.empty()) return;
    stopping_.store(true);
    active_ = Threads();
    RingFrom(0, NextBatch());
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    stopping_.store(false);
  }

  std::vector<std::thread> workers_;
  std::unique_ptr<Bell[]> bells_;
  uint32_t batch_ = 0;  // the caller's count of batches
  // Written before a batch's bells are rung and read after, by every thread of the batch.
  const std::function<void(int, int)>* task_ = nullptr;
  int taskCount_ = 0;
  int active_ = 1;  // the threads rung for the batch, the caller included
  std::atomic<int> nextTask_{0};
  std::atomic<int> busyWorkers_{0};
  std::atomic<bool> stopping_{false};
};

// The whole process shares one pool, so that threads are started once and not per frame; the
// thread count asked for (0: one per core) is a process setting as well.
int RequestedThreads = 0;

WorkerPool& Pool() {
  static WorkerPool pool;
  return pool;
}

}  // namespace

void SetEngineThreads(int count) { RequestedThreads = std::clamp(count, 0, 256); }

#ifdef __EMSCRIPTEN__
// A page without cross-origin isolation has no shared memory: the engine runs on one thread.
int EngineThreads() { return 1; }
#else
int EngineThreads() { return RequestedThreads == 0 ? CoreCount() : RequestedThreads; }
#endif

void RunTasks(int taskCount, const std::function<void(int, int)>& task, int maxThreads) {
  WorkerPool& pool = Pool();
  pool.Resize(EngineThreads());
  pool.Run(taskCount, task, maxThreads);
}

void RunTasksBeside(int taskCount, const std::function<void(int, int)>& task, const std::function<void()>& beside) {
  WorkerPool& pool = Pool();
  pool.Resize(EngineThreads());
  pool.Run(taskCount, task, 0, &beside);
}
