// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program entry: start-up, the main loop of workspace builds and toolbar phases, shutdown.
#include <string>

int ProgramEntry(int argc, char** argv);

// What the command line asks of the screen. Only a single parameter is looked at.
enum class ScreenParameter { Default, Large, Invalid };
ScreenParameter ReadScreenParameter(int argc, const char* const* argv);

// The folder of a program file, ending in a backslash: D:\TOOLS\PROG.EXE gives D:\TOOLS\.
std::string ProgramFolder(const std::string& programPath);

// The start-up steps after the platform units have started; a fatal step ends the program.
void StartUp(int argc, char** argv);
// Workspace builds and toolbar phases until the exit is confirmed.
void MainLoop();
// Releases what the program took, returns to the text screen, says goodbye, ends.
[[noreturn]] void Shutdown();
