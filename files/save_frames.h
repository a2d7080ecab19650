// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

void SaveAllFramesCommand();
void SaveSomeFramesCommand();
void SaveFrames(uint8_t first, uint8_t last);
