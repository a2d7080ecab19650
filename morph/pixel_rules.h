// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pure rules of the morph for one point and one pixel: a point's segment data, the falloff
// of its weight, and a pixel's distance to its segment.
#include <cstdint>

#include "morph/engine_types.h"

// falloff[i] = cos(i * pi / 400), stored, for i = 0 ... 200.
void FillFalloff(FalloffTable& falloff);
// Fills the segment data of one point; moves its end position one pixel when the segment would
// be vertical or horizontal (the change stays in the point).
void PreparePointGeometry(ControlPoint& point, PointGeometry& geometry);
// Distance from source position (x, y), counted from 1, to the point's segment, stored.
Real SegmentDistance(const ControlPoint& p, const PointGeometry& g, int32_t x, int32_t y);
