// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one program-wide state. Every unit reads and writes its fields directly.
#include <array>
#include <cstdint>
#include <string>

#include "files/bmp_file.h"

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

struct ImageSlot {
  BmpFile bmp;
  std::string fileName;  // the slot holds an image exactly when this is not empty
};

struct AppState {
  // Configuration
  uint16_t screenWidth = 640;
  uint16_t screenHeight = 480;
  uint8_t frameCount = 8;
  uint8_t displayScale = 1;
  std::string imageExtension = "bmp";
  std::string projectExtension = "qvx";
  std::string startDir;
  std::array<uint16_t, 16> buttonX{0, 5, 38, 66, 94, 122, 155, 183, 211, 244, 272, 305, 333, 361, 394, 610};
  std::array<std::string, 16> commandNames;  // [1..15], code page 437, filled by the toolbar
  uint16_t toolbarHeight = 28;
  std::string helpFilePath = "qvelor.txt";
  std::string titleText = "Quintavelorn 1.2";
  std::string productName = "Quintavelorn";
  uint16_t iconSize = 16;

  // Image pair
  std::array<ImageSlot, 3> images;  // [1] start image, [2] end image
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t frameBytes = 0;
  int32_t frameBase = 0;
  int32_t xmsKb = 0;

  // Control points and options
  uint16_t pointCount = 0;
  std::array<ControlPoint, MaxPoints + 1> points;      // [1..pointCount]
  std::array<PointGeometry, MaxPoints + 1> geometry;   // [1..pointCount]
  uint8_t newRadius = 20;
  Real newStartTransl = 0.0L;
  Real newEndTransl = 1.0L;
  Real startBlend = 0.25L;
  Real endBlend = 0.75L;

  // Flags and names
  bool quitRequested = false;
  bool redrawRequested = false;
  bool videoModeNeeded = true;
  bool projectModified = false;
  bool framesComputed = false;
  std::string projectFileName;
  std::string frameBaseName;
  std::array<bool, 16> available{};  // [1..15]

  // User interface
  uint16_t pointerX = 0;
  uint16_t pointerY = 0;
  bool leftButton = false;
  bool rightButton = false;
  uint16_t drawnPointerX = 0;
  uint16_t drawnPointerY = 0;
  uint8_t drawnRadius = 20;
  uint16_t statusLength = 0;
  uint8_t lastKey = 0;

  // Morph engine working data
  int16_t frameOffsetX = 0;
  int16_t frameOffsetY = 0;
  Real progressDone = 0;
  std::array<Real, 201> falloff{};
  std::array<uint8_t, 3204> rowBuffer{};
  uint8_t frameCounter = 0;
};

extern AppState App;
