// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drives: their capacities, and the DOS path by which a host path is reached.
#include <cstdint>
#include <string>

// Z:, the last drive letter DOS knows.
constexpr int LastDrive = 26;

int32_t DiskCapacity(uint8_t drive);   // KB
int32_t DriveCapacity(uint8_t drive);  // KB

// A host path as the DOS path that reaches it (C: is the host root unless mapped).
std::string DosPathFromHost(const std::string& hostPath);
// The running program's file as a DOS path, e.g. C:\HOME\U\QV\BUILD\QVELOR. A program
// whose folder the user cannot write is seen through its link in HOME/qvelor (program_folder.h).
std::string ProgramFilePath();
