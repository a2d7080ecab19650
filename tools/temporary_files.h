// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The temporary files a tool has open, so that an interrupted run removes them.
#include <string>

// At most 320 at a time; a path that does not fit is simply not registered.
void RegisterTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);
// Removes every registered file; safe inside a signal handler.
void RemoveTemporaries();
// SIGINT, SIGTERM and SIGHUP remove these temporaries and the unfinished frame files, then end
// the process with exit status 128 + the signal.
void InstallTemporaryCleanup();
