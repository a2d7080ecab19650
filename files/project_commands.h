#pragma once
#include <string>

bool ExitCommand();
void NewProjectCommand();
void LoadProjectCommand();
void SaveProjectCommand();
void SaveProjectAsCommand();
void WriteProject(const std::string& name);
