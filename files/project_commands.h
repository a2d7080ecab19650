// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The project commands of the toolbar: leave the program, new, load, save and save as.
#include <string>

// Command 1: true when the user confirms leaving the program.
bool ExitCommand();
void NewProjectCommand();
void LoadProjectCommand();
void SaveProjectCommand();
void SaveProjectAsCommand();
// Writes the project under this name, with the message in the status line.
void WriteProject(const std::string& name);
