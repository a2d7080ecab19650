// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/termination.h"
#include "platform/termination_test.h"

#include <unistd.h>

#include <signal.h>

#include "platform/dos/staged_files.h"
#include "platform/end_program.h"
#include "platform/library_environment.h"

namespace {

// SIGPIPE too: output read by `head` ends a run as surely as Ctrl+C, and must clean up as well.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile sig_atomic_t Requested = 0;

extern "C" void NoteSignal(int signalNumber) { Requested = signalNumber; }

extern "C" void EndAtOnce(int signalNumber) {
  AbandonAllStagedFromSignal();
  RemoveLibraryTemporaries();
  _exit(128 + signalNumber);
}

}  // namespace

void CatchTerminationSignals(TerminationStyle style) {
  struct sigaction action {};
  action.sa_handler = style == TerminationStyle::AtOnce ? EndAtOnce : NoteSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : EndingSignals) sigaddset(&action.sa_mask, signalNumber);
  // Interrupted reads and writes are restarted; the file layer retries on EINTR as well.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : EndingSignals) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    // A signal the caller ignores (nohup, a background job's SIGINT) stays ignored.
    if (current.sa_handler != SIG_IGN) sigaction(signalNumber, &action, nullptr);
  }
}

int TerminationSignal() { return Requested; }

void EndIfTerminationRequested() {
  if (Requested != 0) EndProgram(128 + Requested);
}
