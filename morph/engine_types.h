// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The morph engine's own types: its real number, the control points and their segment data,
// and the working data the program keeps for a computation and its playback.
#include <array>
#include <cstdint>

// A value of the engine's 6-byte real format, held in extended precision after rounding.
#ifdef __EMSCRIPTEN__
#include "morph/real_wasm.h"  // wasm has no x87: its extended rounding, emulated
using Real = X87Real;
#else
using Real = long double;
#endif

constexpr int MaxPoints = 250;

struct ControlPoint {
  int16_t startX = 0;
  int16_t startY = 0;
  int16_t endX = 0;
  int16_t endY = 0;
  float startTransl = 0.0f;
  float endTransl = 1.0f;
  int16_t radius = 20;
};

// Per-point segment data, rebuilt before every computation. The box edges are wide so that
// coordinates and radii read from a file cannot wrap them.
struct PointGeometry {
  Real slope = 0;
  Real normalSlope = 0;
  Real slopeDiff = 0;
  Real intercept = 0;
  int32_t minX = 0;
  int32_t minY = 0;
  int32_t maxX = 0;
  int32_t maxY = 0;
  int32_t boxLeft = 0;
  int32_t boxTop = 0;
  int32_t boxRight = 0;
  int32_t boxBottom = 0;
  uint8_t leftEnd = 1;  // 1: the start position is the left end, 2: the end position is
  // The end position the computation uses: the table's, nudged where it met the start. A
  // nudge past 32767 is made here in full but cannot be stored in the table.
  int32_t endX = 0;
  int32_t endY = 0;
};

// falloff[i] for i = 0 ... 200: a point's weight at i / 200 of its radius.
using FalloffTable = std::array<Real, 201>;

// What the program keeps between the steps of a computation and of a playback: where the
// frames stand on the screen, the progress bar, the falloff table the engine is given, the
// one row buffer every pixel passes through, and the frame being worked on.
struct MorphWorkingData {
  int16_t frameOffsetX = 0;
  int16_t frameOffsetY = 0;
  Real progressDone = 0;
  FalloffTable falloff{};
  std::array<uint8_t, 3204> rowBuffer{};
  uint8_t frameCounter = 0;
};
