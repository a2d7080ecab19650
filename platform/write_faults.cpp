// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/write_faults.h"

#include <charconv>
#include <chrono>
#include <thread>

namespace {

// Fault picks which hook reacts, and Remaining is the single counter they share, so arming one
// fault replaces the one before.
WriteFault Fault = WriteFault::None;
int64_t Remaining = 0;  // bytes still allowed, or creates / commits still to succeed

// With Remaining at 3, two calls return false; the third sets it to 0 and returns true, as does
// each later call.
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
  Fault = fault;
  Remaining = count < 0 ? 0 : count;
}

void InjectWriteFaultFromText(const std::string& text) {
  // Disarming first means that text without a colon, with a malformed or negative number, or of an
  // unknown kind leaves no fault armed.
  InjectWriteFault(WriteFault::None);
  const size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  int64_t count = 0;
  if (colon == std::string::npos) return;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, count);
  if (error != std::errc() || end != last || count < 0) return;
  if (kind == "bytes") InjectWriteFault(WriteFault::AfterBytes, count);
  if (kind == "create" && count > 0) InjectWriteFault(WriteFault::AtCreate, count);
  if (kind == "commit" && count > 0) InjectWriteFault(WriteFault::AtCommit, count);
  if (kind == "slow") InjectWriteFault(WriteFault::SlowAfterBytes, count);
}

uint32_t WriteAllowance(uint32_t count) {
  if (Fault == WriteFault::SlowAfterBytes) {
    // Slow mode still grants the full count; once the budget is used up, each call waits 20 ms.
    if (Remaining == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Remaining -= Remaining < count ? Remaining : count;
    return count;
  }
  if (Fault != WriteFault::AfterBytes) return count;
  // With 100 bytes left, a request for 512 gets 100 and the next gets 0.
  const uint32_t allowed = Remaining < count ? static_cast<uint32_t>(Remaining) : count;
  Remaining -= allowed;
  return allowed;
}

// Once the disk is full, it stays full.
bool InjectedCreateFailure() { return Fault == WriteFault::AtCreate && CountDown(); }

// The kind is tested first, so a commit never uses up another fault's count.
bool InjectedCommitFailure() { return Fault == WriteFault::AtCommit && CountDown(); }
