// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The in-between frames of a computation whose every row's sums are kept: the workers compute
// whole frames ahead, a frame each, while the calling thread draws them in order, stores what
// the screen gives back and grows the progress bar, as the screen path does frame by frame.
#include <functional>

#include "morph/morph_input.h"

// Between EngineBeginSequence and the first frame stored: where the sequence's in-between
// frames are to be computed ahead, builds every row's sums, asks for large pages for the
// store's frames and makes the pages of the two key frames, all on every thread at once, and
// returns true; each worker makes the store's pages of the frame it computes. False, with
// nothing done, otherwise.
bool PrepareFramesAhead(const MorphInput& in);
// Between EngineBeginSequence and EngineEndSequence, with App's frame counter at the first
// in-between frame: while goOn() (asked before each frame, on the calling thread), draws and
// stores frame App.frameCounter and counts it (sums not built by PrepareFramesAhead are built
// as the frames need them). False, with nothing done, where the sequence does not keep every
// row's sums; frames computed ahead and not drawn are forgotten.
bool ComputeFramesAhead(const MorphInput& in, const std::function<bool()>& goOn);
