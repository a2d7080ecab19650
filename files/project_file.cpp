#include "files/project_file.h"
ProjectRead ReadProject(uint16_t) { return ProjectRead::Truncated; }
bool WriteProjectFile(const std::string&) { return false; }
