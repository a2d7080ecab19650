// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGPIPE end the process with its clean-up and exit status
// 128 + signal.

enum class TerminationStyle {
  // The handler only notes the signal; the program ends at its next look at the input or its
  // next file save (EndIfTerminationRequested), where it is safe to clean up.
  AtNextPoll,
  // For tools without a polling loop: the handler removes the temporaries of every unfinished
  // save, from whichever thread (paths prepared beforehand), and ends the process at once.
  AtOnce,
};

void CatchTerminationSignals(TerminationStyle style);
// Runs the clean-up of an ending program and exits, when a signal asked for it.
void EndIfTerminationRequested();
