// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

bool ExitCommand();
void NewProjectCommand();
void LoadProjectCommand();
void SaveProjectCommand();
void SaveProjectAsCommand();
void WriteProject(const std::string& name);
