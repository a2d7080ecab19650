// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text screen is the terminal: lines go to standard output, code page 437 shown as UTF-8;
// and what a tool asks of the terminal it runs in.
#include <string>

void WriteLine(const std::string& cp437Text);
// True when standard error goes to a terminal, where a tool's progress line may be redrawn.
bool StandardErrorIsTerminal();
