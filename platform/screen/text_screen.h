// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text screen is the terminal: lines go to standard output, code page 437 shown as UTF-8.
#include <string>

void WriteLine(const std::string& cp437Text);
// Ends the program at once with exit code 0 (or the given code), after releasing what the
// platform holds (window, private folders).
[[noreturn]] void EndProgram(int exitCode = 0);
// What EndProgram releases before the private folders: the host, set once by the platform's
// start. The backends end the program themselves (a closed window, a script run out), so the
// text screen must not call up into them.
void SetEndProgramRelease(void (*release)());
