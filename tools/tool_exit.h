// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a tool ends: its messages on standard error, its exit status.
#include <string>

// "TOOL: message" on standard error; 1, a refusal.
int Refusal(const char* tool, const std::string& message);
// The same with a pointer to --help; 2, a usage error.
int UsageFailure(const char* tool, const std::string& message);
// Text on standard output. A write that fails in the middle of a long text is the one whose
// reason CloseStandardOutput reports; the close itself may find nothing left to fail.
void PutStandardOutput(const char* text);
// Closes standard output and turns a write that did not arrive (a full disk, a closed pipe)
// into a failure: status, or 1 when status was success.
int CloseStandardOutput(const char* tool, int status);
