// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computing core of the synthesis: frame rows of the input record into the caller's
// buffers, with no screen and no frame store involved. The program draws these rows and
// stores what the screen gives back; the renderer writes them out. Both get the same bytes:
// blue, green, red, 0 for every pixel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "morph/morph_input.h"

// Everything about one in-between frame that depends on its morph time t.
struct FrameTimes {
  uint16_t frameIndex = 0;  // j = k - 1 for frame k
  Real a = 0;               // weight of the end image
  Real b = 1;               // weight of the start image
  std::array<Real, MaxPoints + 1> fa{};  // progress of each point, [1 .. pointCount]
  std::array<Real, MaxPoints + 1> fb{};
  // The same progress as doubles (a stored real fits a double exactly), for the estimate.
  std::array<double, MaxPoints + 1> faEstimate{};
  std::array<double, MaxPoints + 1> fbEstimate{};
  bool uniform = false;  // every point has the same progress at this t
  bool bounded = false;  // every progress lies within 0 ... 1, as the estimate's bound needs
  // Round(s * B + e * A) for a start channel s and an end channel e, at [s * 256 + e].
  std::array<uint8_t, 256 * 256> colour{};
};

// The stored t of frame k of N.
Real FrameTime(int k, int frameCount);
// The cross-fade weights, each point's progress and the colour table of the frame at t.
void PrepareFrameTimes(const MorphInput& in, Real t, uint16_t frameIndex, FrameTimes& times);
// The same in two steps, so that the table can be filled in pieces on several threads: first
// the weights and progress, then the table's entries for start channels first ... last.
void PrepareFrameProgress(const MorphInput& in, Real t, uint16_t frameIndex, FrameTimes& times);
void FillColourTableRows(FrameTimes& times, int firstStart, int lastStart);
// Row `row` (from 1) of key frame `which` (1: the start image, 2: the end image), each pixel
// pixelBytes bytes (4: blue, green, red, 0; 3: blue, green, red).
void KeyFrameRow(const MorphInput& in, uint8_t which, int row, uint8_t* out, int pixelBytes = 4);

// One frame of a batch: an in-between frame (times set) or a key frame (which 1 or 2).
struct FrameJob {
  const FrameTimes* times = nullptr;
  uint8_t which = 0;
  uint8_t* rows = nullptr;  // the top row; frameHeight rows of frameWidth pixels
  // From one row to the next, negative when they go bottom-up as in a bitmap file; 0 for
  // frameWidth * pixelBytes. With 3 bytes a pixel nothing past a row's last pixel is written.
  ptrdiff_t rowStride = 0;
  int pixelBytes = 4;
};

// Between these two calls what the pixels take from the points is kept for all frames of a
// computation (in a fixed budget); outside them it is found again for each call. Every call
// in between is given a record with the same points, geometry, falloff and frame size.
void EngineBeginSequence(const MorphInput& in);
void EngineEndSequence();
// Between EngineBeginSequence and EngineEndSequence.
bool EngineInSequence();
// Whether the sequence begun keeps what its pixels take from the points for all its frames
// (every point has the same time window); otherwise each batch of frames finds it again.
bool EngineKeepsPixelSums();
// Whether it keeps them for every row of the frame, so that once BuildSequenceSums has built
// them all, any thread can compute a whole frame alone.
bool EngineKeepsEveryRowsSums();
// Builds the kept sums of rows firstRow ... lastRow (from 1) on pool thread `thread`.
void BuildSequenceSums(const MorphInput& in, int firstRow, int lastRow, int thread);
// What one thread's scratch may grow to while it computes rows of this record, whose geometry
// is prepared: a caller that bounds its memory lets fewer threads take part.
size_t EngineThreadScratchBytes(const MorphInput& in);
// Makes the per-thread scratch for EngineThreads() threads; before tasks are handed out.
void EngineReserveThreads();
// Rows firstRow ... lastRow (from 1) of each job, on pool thread `thread`.
void ComputeRows(const MorphInput& in, const FrameJob* jobs, int jobCount, int firstRow, int lastRow,
                 int thread);
// All rows of one in-between frame into rows (frameHeight * frameWidth * 4 bytes).
void ComputeFrame(const MorphInput& in, const FrameTimes& times, uint8_t* rows);
