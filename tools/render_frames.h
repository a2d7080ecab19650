// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing stored frames as the program's frame files.
#include <memory>
#include <string>

#include "tools/frame_sink.h"

// File name of frame n: BASE, two digits (three for frame 100), "." and the extension.
std::string FrameFileName(const std::string& baseName, int n, const std::string& extension = "bmp");
// Writes the frame as folderDos + its name (folderDos ends in a backslash,
// or is a drive "C:" whose current folder is meant),
// with the bytes the program's own frame files have; false with a message when the file
// cannot be created or written whole.
bool WriteFrameFile(const std::string& folderDos, const std::string& folderShown,
                    const std::string& baseName, const FrameView& frame, bool verbose,
                    std::string& error);
// The frame files as sinks: BMP through the program's own unit, as WriteFrameFile; PNG
// through libpng into hostFolder, each staged and renamed into place.
std::unique_ptr<FrameSink> MakeBmpFramesSink(const std::string& folderDos, const std::string& folderShown,
                                             const std::string& baseName, bool verbose);
std::unique_ptr<FrameSink> MakePngFramesSink(const std::string& hostFolder, const std::string& folderShown,
                                             const std::string& baseName, bool verbose);
