// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/present_log.h"
#include "platform/host/present_log_test.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/dos/staged_files.h"

namespace {

struct Entry {
  uint64_t nanoseconds;
  uint64_t tookNs;
  LogEvent event;
};

bool Recording = false;
std::string Path;
std::vector<Entry> Entries;

uint64_t NowNs() {
  // A steady clock never runs backwards, so differences between entries hold even when the system
  // time is changed.
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void PresentLogStart(const std::string& path) {
  Recording = !path.empty();
  Path = path;
  Entries.clear();
  // A minute of presents and input at 60 a second, so that recording costs no allocation.
  if (Recording) Entries.reserve(1 << 16);
}

uint64_t PresentLogNow() { return Recording ? NowNs() : 0; }

void PresentLogNote(LogEvent event, uint64_t begunNs) {
  // Tested here as well as in PresentLogNoteAt, so that no clock is read while recording is off.
  if (Recording) PresentLogNoteAt(event, NowNs(), begunNs);
}

void PresentLogNoteAt(LogEvent event, uint64_t nanoseconds, uint64_t begunNs) {
  if (!Recording) return;
  // A start of 0 means none was given, and a start after the end counts as 0 because the unsigned
  // subtraction would wrap: 4000 to 5000 gives 1000, 6000 to 5000 gives 0.
  const uint64_t took = begunNs != 0 && begunNs <= nanoseconds ? nanoseconds - begunNs : 0;
  Entries.push_back({nanoseconds, took, event});
}

bool PresentLogWrite() {
  if (!Recording) return true;
  int slot = -1;
  std::FILE* file = CreateStagedStream(Path, slot);
  if (file == nullptr) return false;
  bool ok = true;
  for (const Entry& e : Entries)
    ok = ok && std::fprintf(file, "%c %llu %llu\n", static_cast<char>(e.event), static_cast<unsigned long long>(e.nanoseconds),
                            static_cast<unsigned long long>(e.tookNs)) > 0;
  // The close stands first so that it runs even after a failed write; buffered output may fail
  // only here, so its result counts before the staged file is committed.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    AbandonStaged(slot);
    return false;
  }
  return CommitStaged(slot);
}
