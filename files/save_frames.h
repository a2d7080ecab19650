#pragma once
#include <cstdint>

void SaveAllFramesCommand();
void SaveSomeFramesCommand();
void SaveFrames(uint8_t first, uint8_t last);
