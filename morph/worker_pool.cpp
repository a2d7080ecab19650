// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int CoreCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
}

class WorkerPool {
 public:
  ~WorkerPool() { Stop(); }

  void Resize(int threads) {
    if (threads == Threads()) return;
    Stop();
    // New workers wait for the next batch; the batches before them are none of theirs.
    const unsigned long current = generation_;
    for (int t = 1; t < threads; ++t)
      workers_.emplace_back([this, t, current] { WorkLoop(t, current); });
  }

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  void Run(int taskCount, const std::function<void(int, int)>& task) {
    Start(taskCount, task);
    if (task_ != nullptr) TakeTasks(0);
    Finish();
  }

  // Hands the tasks to the workers alone; without workers they are done here and now.
  void Start(int taskCount, const std::function<void(int, int)>& task) {
    if (taskCount <= 0) return;
    if (workers_.empty()) {
      for (int i = 0; i < taskCount; ++i) task(i, 0);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = &task;
      taskCount_ = taskCount;
      nextTask_.store(0);
      busyWorkers_ = static_cast<int>(workers_.size());
      ++generation_;
    }
    wake_.notify_all();
  }

  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busyWorkers_ == 0; });
    task_ = nullptr;
  }

 private:
  void TakeTasks(int thread) {
    for (;;) {
      const int index = nextTask_.fetch_add(1);
      if (index >= taskCount_) return;
      (*task_)(index, thread);
    }
  }

  void WorkLoop(int thread, unsigned long seen) {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
      }
      TakeTasks(thread);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--busyWorkers_ == 0) done_.notify_one();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    stopping_ = false;
  }

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int, int)>* task_ = nullptr;
  int taskCount_ = 0;
  std::atomic<int> nextTask_{0};
  int busyWorkers_ = 0;
  unsigned long generation_ = 0;
  bool stopping_ = false;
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

int EngineThreads() { return RequestedThreads == 0 ? CoreCount() : RequestedThreads; }

void RunTasks(int taskCount, const std::function<void(int, int)>& task) {
  WorkerPool& pool = Pool();
  pool.Resize(EngineThreads());
  pool.Run(taskCount, task);
}

void StartTasks(int taskCount, const std::function<void(int, int)>& task) {
  WorkerPool& pool = Pool();
  pool.Resize(EngineThreads());
  pool.Start(taskCount, task);
}

void FinishTasks() { Pool().Finish(); }
