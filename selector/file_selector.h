// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

void SelectorInit();
// The full path of the chosen file, or empty on cancel.
std::string SelectFile(uint16_t mustExist, uint16_t startDrive, const std::string& startDir,
                       const std::string& extension);
