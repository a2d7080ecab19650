// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/write_faults.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// The renderer saves from several threads at once.
std::atomic<WriteFault> Fault{WriteFault::None};
// Guards Remaining, and keeps a fault and its count set together. Fault is atomic besides, so that
// a save with no matching fault goes on without taking the lock.
std::mutex Counting;
int64_t Remaining = 0;  // bytes still allowed, or creates / commits still to succeed

// The caller holds Counting. With a count of 3 the first two calls return false (3 to 2, 2 to 1),
// the third returns true and stores 0, and from there each further call returns true until a new
// fault is set.
bool CountDown() {
  if (Remaining > 1) {
    --Remaining;
    return false;
  }
  Remaining = 0;
  return true;
}

}  // namespace

void InjectWriteFault(WriteFault fault, int64_t count) {
  std::lock_guard<std::mutex> lock(Counting);
  Fault = fault;
  // Never below zero: WriteAllowance casts this to size_t, where a negative count would become a
  // huge allowance.
  Remaining = count < 0 ? 0 : count;
}

void InjectWriteFaultFromText(const std::string& text) {
  // Cleared first, so that each early return below leaves no fault set.
  InjectWriteFault(WriteFault::None);
  const size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  int64_t count = 0;
  if (colon == std::string::npos) return;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, count);
  // The number must fill the rest of the text: "bytes:5x" stops before the x and is refused.
  if (error != std::errc() || end != last || count < 0) return;
  if (kind == "bytes") InjectWriteFault(WriteFault::AfterBytes, count);
  if (kind == "create" && count > 0) InjectWriteFault(WriteFault::AtCreate, count);
  if (kind == "commit" && count > 0) InjectWriteFault(WriteFault::AtCommit, count);
  if (kind == "slow") InjectWriteFault(WriteFault::SlowAfterBytes, count);
}

size_t WriteAllowance(size_t count) {
  const WriteFault fault = Fault;
  if (fault != WriteFault::SlowAfterBytes && fault != WriteFault::AfterBytes) return count;
  bool slow = false;
  size_t allowed = count;
  {
    std::lock_guard<std::mutex> lock(Counting);
    // Judged before the subtraction, so the write that uses up the last bytes is not delayed
    // itself.
    slow = fault == WriteFault::SlowAfterBytes && Remaining == 0;
    const size_t left = static_cast<size_t>(Remaining);
    if (fault == WriteFault::AfterBytes && left < count) allowed = left;
    // With 100 left, two writes of 60 under AfterBytes are allowed 60 and then 40, and later ones
    // 0.
    Remaining -= static_cast<int64_t>(left < count ? left : count);
  }
  // Slept after the lock is let go, so that writes on other threads wait side by side.
  if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return allowed;
}

// Once the disk is full, it stays full.
bool InjectedCreateFailure() {
  if (Fault != WriteFault::AtCreate) return false;
  std::lock_guard<std::mutex> lock(Counting);
  return CountDown();
}

bool InjectedCommitFailure() {
  if (Fault != WriteFault::AtCommit) return false;
  std::lock_guard<std::mutex> lock(Counting);
  return CountDown();
}
