// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A range of frames computed a frame per thread, or through a small ring of frame buffers where
// outputs need them in order, each finished frame handed to a sink: the renderer's files and
// encoders, or the frame store.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "morph/morph_input.h"

// Where the finished frames go. Each callback gets frame k (first ... last) with its rows:
// frameHeight rows of frameWidth * 4 bytes, top row first, blue, green, red, 0, valid during
// the call. False refuses the frames after this one: those before it are still handed over,
// so an output learns of every frame up to the first refused.
// A file per frame that the frame's pixels go into as they are computed, 3 bytes a pixel (blue,
// green, red), so that no copy of the frame is made first.
struct FrameFiles {
  size_t bytes = 0;        // of the whole file
  size_t topRow = 0;       // where row 1 begins
  ptrdiff_t rowStride = 0; // from one row to the next, negative when the rows go bottom-up
  // Everything but the pixels, written once into each new buffer of `bytes`.
  std::function<void(uint8_t* file)> prepare;
  // Like anyOrder, with the whole file.
  std::function<bool(int frame, const uint8_t* file)> take;
};

struct RenderOutputs {
  // On any thread, several frames at once, as they finish: outputs of a file per frame.
  std::function<bool(int frame, const uint8_t* rows)> anyOrder;
  // The same as files; in place of anyOrder, not beside it.
  FrameFiles files;
  // One frame at a time and in frame order: encoders of one file for all frames.
  std::function<bool(int frame, const uint8_t* rows)> inOrder;
  // After each frame that every output has had, one call at a time.
  std::function<void(long framesDone, long framesTotal)> progress;
};

// Frames first ... last (clamped to 1 ... frameCount) of the record, whose geometry is
// prepared. The calling thread works with the engine's workers. False when an output refused
// a frame.
bool RenderFrames(const MorphInput& in, int firstFrame, int lastFrame, const RenderOutputs& outputs);
