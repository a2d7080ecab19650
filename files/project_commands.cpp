#include "files/project_commands.h"
bool ExitCommand() { return true; }
void NewProjectCommand() {}
void LoadProjectCommand() {}
void SaveProjectCommand() {}
void SaveProjectAsCommand() {}
void WriteProject(const std::string&) {}
