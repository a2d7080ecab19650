// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one record the engine computes from: the two source images, the points, the falloff
// table, the frame size and the windows. Whoever drives the engine (the program, the renderer,
// a test) fills it; the engine reads nothing else and writes only into the rows it is given.
#include <cstddef>
#include <cstdint>

#include "morph/engine_types.h"

// A source image: height rows of width pixels, top row first, each pixel the bytes blue,
// green, red, one row `stride` bytes after the other. Positions count from 1.
struct ImageView {
  const uint8_t* pixels = nullptr;
  size_t stride = 0;
  int width = 0;
  int height = 0;
};

struct MorphInput {
  ImageView start;
  ImageView end;
  // [1 .. pointCount], as the program numbers them; the geometry from PreparePointGeometry.
  const ControlPoint* points = nullptr;
  const PointGeometry* geometry = nullptr;
  int pointCount = 0;  // at most MaxPoints
  const Real* falloff = nullptr;  // FalloffTable's 201 entries
  // Frame pixel (col, row) shows source position (sourceScale * col, sourceScale * row).
  int frameWidth = 0;
  int frameHeight = 0;
  int sourceScale = 1;
  int frameCount = 0;  // N: frame 1 is the start image, frame N the end image
  // The cross-fade runs from t = startBlend to endBlend; each point moves in its own window.
  Real startBlend = 0.25L;
  Real endBlend = 0.75L;
};
