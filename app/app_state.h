// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one program-wide state. Every unit reads and writes its fields directly.
#include <array>
#include <cstdint>
#include <string>

#include "files/bmp_file.h"
#include "morph/engine_types.h"

struct ImageSlot {
  BmpFile bmp;
  std::string fileName;  // the slot holds an image exactly when this is not empty
};

// The engine's working data is a record of its own (MorphWorkingData), held here as the
// program's part of the state, with its fields named as every other field.
struct AppState : MorphWorkingData {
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
  // A status text the rebuilt work screen shows until the pointer's next one replaces it (the
  // last frame a save could not write).
  std::string heldStatus;
  uint8_t lastKey = 0;
};

extern AppState App;
