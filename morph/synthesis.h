#pragma once
#include <cstdint>

#include "app/app_state.h"

void FillFalloffTable();
Real PointDistance(int point, int32_t x, int32_t y);
void SampleStart(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue);
void SampleEnd(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue);
void SynthesizeFrame(Real t, uint16_t frameIndex);
void StoreKeyFrame(uint8_t which);
