// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computing core of the synthesis: frame rows into buffers, with no screen involved.
// The program draws these rows and stores what the screen gives back; the renderer stores
// them directly. Both get the same bytes: blue, green, red, 0 for every pixel.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/app_state.h"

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

// What the pixels of one frame row take from the points: the same for every frame, since a
// pixel's distance and weight for a point do not depend on t. Only points whose weight is not
// 0 are kept, in point order.
struct RowZone {
  std::vector<uint32_t> first;  // per column, and one beyond: index of its first contribution
  std::vector<double> scale;    // per column: the stored 1 / W, or 0 when W <= 0.005
  // Per column: the sums of vx and vy, and how far the displacements estimated from them in
  // doubles can lie from the exactly rounded ones (see SynthesizeRow).
  std::vector<double> sumVx;
  std::vector<double> sumVy;
  std::vector<double> errorBound;
  std::vector<uint8_t> point;   // per contribution
  std::vector<double> vx;       // stored reals have 40 bits, so a double holds them exactly
  std::vector<double> vy;
  size_t Bytes() const;
};

// The stored t of frame k of N.
Real FrameTime(int k, int frameCount);
// The cross-fade weights, each point's progress and the colour table of the frame at t.
void PrepareFrameTimes(Real t, uint16_t frameIndex, FrameTimes& times);
// The zone of frame row `row` (from 1), for the current points and their geometry.
void BuildRowZone(int row, RowZone& zone);
// Frame row `row` (from 1) of an in-between frame into out (frameWidth * 4 bytes).
void SynthesizeRow(const FrameTimes& times, const RowZone& zone, int row, uint8_t* out);
// Row `row` (from 1) of key frame `which` (1: the start image, 2: the end image).
void KeyFrameRow(uint8_t which, int row, uint8_t* out);
// Store offset of row `row` (from 1) of frame j + 1; false when it lies outside 32 bits.
bool FrameRowOffset(int frameIndex, int row, uint32_t& offset);

// Between these two calls the rows' zones are kept for all frames of a computation.
void EngineBeginSequence();
void EngineEndSequence();
// All rows of one in-between frame into rows (frameHeight * frameWidth * 4 bytes).
void ComputeFrame(const FrameTimes& times, uint8_t* rows);
// Computes frames first ... last (1 ... frameCount) and writes their rows into the store.
// On the calling thread, frameReady(k) is called for k = first ... last in order as soon as
// frame k is whole in the store, while later frames are still being computed; when it
// returns false the rest is abandoned. progress(framesDone, framesTotal) follows each group.
void RenderFramesToStore(int firstFrame, int lastFrame,
                         const std::function<void(long framesDone, long framesTotal)>& progress,
                         const std::function<bool(int frame)>& frameReady = nullptr);
