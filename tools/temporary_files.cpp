// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int Slots = 64;
constexpr size_t PathBytes = 4096;
// Plain arrays: a signal handler may read them at any moment, and must not allocate.
char Paths[Slots][PathBytes];
volatile sig_atomic_t Used[Slots];

void OnSignal(int signalNumber) {
  RemoveTemporaries();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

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

void InstallTemporaryCleanup() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    // A signal the caller ignores (nohup, a background job's SIGINT) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = OnSignal;
    sigemptyset(&handler.sa_mask);
    sigaction(signalNumber, &handler, nullptr);
  }
}
