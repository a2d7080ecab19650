// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pixel's weight for one point, found in doubles wherever a proven bound settles it and by
// the stored steps only where it does not; the same result as PointWeight(SegmentDistance(...)).
#include <cstdint>

struct MorphInput;

// Per point what the estimate needs, and each point's stored vx and vy for every weight, from
// the record's points, geometry and falloff table (kept here, so the record may go). Valid
// for those points until the next call.
void PrepareWeightEstimates(const MorphInput& in);
// n such that the weight of point i at source position (x, y) is falloff[n + 1], or -1 when
// the weight is 0. The caller has checked that (x, y) lies strictly inside the point's box.
int WeightIndex(int point, int32_t x, int32_t y);
// The same by the stored steps alone.
int ExactWeightIndex(int point, int32_t x, int32_t y);
// StoreReal(dx * falloff[n + 1]) and StoreReal(dy * falloff[n + 1]) of point i, as doubles.
double PointVx(int point, int n);
double PointVy(int point, int n);
// falloff[n + 1] as a double (stored reals fit a double exactly).
double WeightOf(int n);
