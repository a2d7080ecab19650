// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen path of a computation: each frame drawn, read back from the screen and stored,
// with the progress bar below it.
#include <cstdint>

#include "morph/engine_types.h"

// Computes frame j + 1 at time t, draws it one pixel right and down of the frame offsets,
// stores the screen rows and grows the progress bar every fifth row. While it draws, the
// workers compute the frame after it, which the next call takes when it asks for that frame.
void SynthesizeFrame(Real t, uint16_t frameIndex);
// Makes the store's pages for every frame of the computation present, on all threads at once:
// faulted in one by one as the rows arrive, they would hold up the drawing. Keeps the bytes.
void PrepareFrameStore();
// Forgets what was computed ahead; before the sequence ends.
void DropFramesAhead();
// Draws and stores frame 1 (which = 1, the start image) or frame N (which = 2, the end image).
void StoreKeyFrame(uint8_t which);
// Extends the progress bar to frame j (1 ... N - 2) having finished source row Y.
void UpdateProgress(uint8_t frameIndex, uint16_t sourceRow);
