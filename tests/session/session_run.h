// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the program of a session drive headless on a script and watches it from outside: its
// open descriptors sampled from /proc while it runs, a wall-clock limit against a real hang.
#include <string>
#include <vector>

#include "tests/session/session_drive.h"

struct SessionRun {
  int exitCode = -1;
  bool timedOut = false;
  std::string err;                          // standard error, whole
  std::vector<int> descriptorCounts;        // one per sample, in order
  std::vector<std::string> lastDescriptors; // what the last sample found open
  std::vector<std::string> writtenOutside;  // files held open for writing outside the scratch folder
};

// With large set the program is started with the parameter 800x600.
SessionRun RunSession(const SessionDrive& drive, const std::string& scriptFile, bool large, int limitSeconds);
