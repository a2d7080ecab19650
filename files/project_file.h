// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The project file: signature, version, the two image names, the points, the options.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"

enum class ProjectRead { Ok, NewerVersion, Truncated };

// Reads an open project file into App (names into the slots, points, options brought into
// range). Truncated and NewerVersion change nothing.
ProjectRead ReadProject(uint16_t handle);
// Writes the project of App; false when the file could not be opened, created or fully written,
// or when an image name is longer than the file's 255-character name field holds.
bool WriteProjectFile(const std::string& name);

// What a project file holds, as the reader takes it from the bytes.
struct ProjectContent {
  std::array<std::string, 3> imageNames;  // [1], [2]
  uint16_t pointCount = 0;
  std::array<ControlPoint, MaxPoints + 1> points{};  // [1..pointCount]
  uint8_t frameCount = 8;
  uint8_t displayScale = 1;
  Real startBlend = 0.25L;
  Real endBlend = 0.75L;
};

// The bytes of the project file for App's current project.
std::vector<uint8_t> EncodeProject(const AppState& app);
// The content of a project file from its first bytes (the whole file, or at least up to its
// last field); options are brought into the options dialog's ranges.
ProjectRead DecodeProject(const uint8_t* bytes, size_t size, ProjectContent& content);
// A fraction as the file stores it: fraction * 10000, rounded half to even, low 16 bits.
uint16_t ScaledFraction(long double fraction);
// A value rounded to the engine's 6-byte real (40-bit significand, halves away from zero).
Real RoundToReal48(long double value);
