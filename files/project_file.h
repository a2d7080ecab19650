#pragma once
// The project file: signature, version, the two image names, the points, the options.
#include <cstdint>
#include <string>

enum class ProjectRead { Ok, NewerVersion, Truncated };

// Reads an open project file into App (names into the slots, points, options brought into
// range). Truncated and NewerVersion change nothing.
ProjectRead ReadProject(uint16_t handle);
// Writes the project of App; false when the file could not be opened, created or fully written.
bool WriteProjectFile(const std::string& name);
