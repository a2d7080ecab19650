// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests and benchmarks ask of the program's side of the engine: frames rendered straight
// into the frame store, each at its place, without the screen. The program never calls this.
#include <functional>

// Frames first ... last of App's sequence; PrepareComputation has run.
void RenderFramesToStore(int firstFrame, int lastFrame,
                         const std::function<void(long framesDone, long framesTotal)>& progress);
