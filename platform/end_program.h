// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ending the program: what the platform holds is released, then the process exits at once.

// Ends the program with exit code 0 (or the given code), after releasing what the platform
// holds (window, private folders).
[[noreturn]] void EndProgram(int exitCode = 0);
// What EndProgram releases before the private folders: the host, set once by the platform's
// start. The backends end the program themselves (a closed window, a script run out), so
// ending must not call up into them.
void SetEndProgramRelease(void (*release)());
