// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file selector on the 320 x 200 screen: drives, folders and files to choose from, and a
// name to type.
#include <cstdint>
#include <string>

// Part of the program's start; the selector has nothing to prepare.
void SelectorInit();
// The full path of the chosen file, or empty on cancel.
std::string SelectFile(uint16_t mustExist, uint16_t startDrive, const std::string& startDir,
                       const std::string& extension);
