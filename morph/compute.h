#pragma once
#include <cstdint>

void ComputeSequence();
void UpdateProgress(uint8_t frameIndex, uint16_t sourceRow);
