// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/termination.h"

namespace {

// Room for one temporary per thread at the largest thread count, and the exports beside them.
constexpr int Slots = 320;
constexpr size_t PathBytes = 4096;
// Plain arrays: a signal handler may read them at any moment, and must not allocate.
char Paths[Slots][PathBytes];
volatile sig_atomic_t Used[Slots];

}  // namespace

void RegisterTemporary(const std::string& path) {
  if (path.size() >= PathBytes) return;
  for (int i = 0; i < Slots; ++i) {
    if (Used[i]) continue;
    std::memcpy(Paths[i], path.c_str(), path.size() + 1);
    Used[i] = 1;
    return;
  }
}

void ForgetTemporary(const std::string& path) {
  for (int i = 0; i < Slots; ++i) {
    if (Used[i] && path == Paths[i]) Used[i] = 0;
  }
}

void RemoveTemporaries() {
  for (int i = 0; i < Slots; ++i) {
    if (Used[i]) unlink(Paths[i]);
  }
}

void InstallTemporaryCleanup() { CatchTerminationSignals(TerminationStyle::AtOnce, RemoveTemporaries); }
