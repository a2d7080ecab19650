// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command that computes the sequence, and the preparation it shares with the renderer.
#include <cstdint>

// Command 11: computes and stores frames 1 ... N on a black screen with a progress bar;
// a key stops it between frames. Sets framesComputed only when every frame was stored.
// Refused with the error beep, before anything changes, when the frames would not fit into
// the frame store or onto the screen.
void ComputeSequence();
// Steps 1 to 4 of a computation (frame offsets, progress, frameBytes, frameBase, geometry),
// shared with the renderer. False when the sequence cannot be computed here: no frame size,
// fewer than two frames, or more frames than the frame store holds.
bool PrepareComputation();
