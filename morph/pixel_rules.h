// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pure per-pixel rules of the morph: the falloff of a point's weight, a pixel's distance to
// a point's segment, and clamped reads of the two source images.
#include <cstdint>

#include "app/app_state.h"

// falloff[i] = cos(i * pi / 400), stored, for i = 0 ... 200; the program calls it at start-up.
void FillFalloffTable();
// Distance from source position (x, y), counted from 1, to the segment of point i, stored.
Real PointDistance(int point, int32_t x, int32_t y);
Real SegmentDistance(const ControlPoint& p, const PointGeometry& g, int32_t x, int32_t y);
// The weight of a pixel at distance d for a point of this radius: falloff[n + 1], or 0.
Real PointWeight(Real distance, int16_t radius);
// Clamped pixel reads of the two source images, x and y counted from 1.
void SampleStart(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue);
void SampleEnd(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue);
