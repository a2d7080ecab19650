// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of qvelor-render.
#include <string>
#include <vector>

struct RenderOptions {
  std::string projectPath;  // host path
  std::string outputDir = ".";
  std::string baseName = "frame";
  std::string format = "bmp";  // of the frame files: bmp or png
  bool frameFiles = true;      // false when only exports were asked for
  std::string gifPath;         // empty: no GIF
  int delayMs = 100;
  bool gifPalettePerFrame = false;  // --gif-palette per-frame
  std::vector<std::string> videoPaths;  // each of an extension video_formats.h knows
  int holdMs = 0;        // the first and the last frame of the GIF and the videos shown longer
  bool forward = false;  // forward only, instead of the program's 1 ... N ... 2
  int scalePercent = 0;  // the exports scaled to this share of the frame size; 0: not
  int sizeWidth = 0;     // the exports fitted inside sizeWidth x sizeHeight; 0: not
  int sizeHeight = 0;

  int fps = 10;
  std::string sheetPath;       // empty: no contact sheet
  int firstFrame = 0;  // 0: from frame 1
  int lastFrame = 0;   // 0: to the last frame
  int threads = 0;     // 0: every core
  bool quiet = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

// The files of the exports asked for, each once.
std::vector<std::string> ExportPaths(const RenderOptions& options);
// False with a message for standard error when the line is not usable.
bool ParseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);
const char* RenderUsage();
