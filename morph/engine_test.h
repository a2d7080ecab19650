// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests and benchmarks ask of the engine beyond what the program calls: the weight rule
// on its own, and frames rendered straight into the frame store, each at its place, without
// the screen. The program never calls these.
#include <cstdint>
#include <functional>

#include "morph/engine_types.h"

// The weight of a pixel at distance d for a point of this radius: falloff[n + 1], or 0; the
// rule the engine's weight indices follow (morph/pair_weight.h).
Real PointWeight(Real distance, int16_t radius, const Real* falloff);
// Frames first ... last of App's sequence; PrepareComputation has run.
void RenderFramesToStore(int firstFrame, int lastFrame,
                         const std::function<void(long framesDone, long framesTotal)>& progress);
