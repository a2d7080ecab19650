// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving computed frames as numbered BMP files: all of them, or a range the user types.
#include <cstdint>

void SaveAllFramesCommand();
void SaveSomeFramesCommand();
// Asks for the base name, then writes frames first ... last, each from the frame store.
void SaveFrames(uint8_t first, uint8_t last);
