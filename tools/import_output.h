// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the imported pictures and their project with the program's own units.
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"

// One file to write, as the program's DOS view and the host see it.
struct OutputFile {
  std::string dosPath;   // C:\...\FACE.BMP, what a project stores
  std::string hostPath;  // the host file the DOS name leads to, or would create
  bool exists = false;
  bool isFolder = false;
};

// Locates dosName in the DOS folder dosFolder (no closing backslash); false with the DOS
// error code when the folder cannot be reached.
bool LocateOutput(const std::string& dosFolder, const std::string& dosName, OutputFile& out, uint8_t& dosError);
// Writes rgb (red, green, blue, rows from the top) as a 24-bit bitmap through the program's
// own BMP unit, under a temporary name in the same folder that is renamed when whole.
// False with a reason when the file could not be written whole; nothing is left then.
bool WritePictureBmp(const OutputFile& out, int width, int height, const std::vector<uint8_t>& rgb,
                     std::string& reason);
// True when the program, given dosPath, opens a bitmap of this size.
bool ReachableBitmap(const std::string& dosPath, int width, int height);
// Writes a project that names both pictures, with these points and the default options.
bool WriteImportProject(const OutputFile& out, const std::string& startDosPath, const std::string& endDosPath,
                        const std::vector<ControlPoint>& points, std::string& reason);
