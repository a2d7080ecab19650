// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Computed frames as the program's frame files, or as PNG files.
#include <memory>
#include <string>

#include "platform/dos/output_folder.h"
#include "tools/frame_sink.h"

// File name of frame n: BASE, two digits (three for frame 100), "." and the extension.
std::string FrameFileName(const std::string& baseName, int n, const std::string& extension = "bmp");
// Writes the frame into the folder under its name, with the bytes the program's own frame
// files have, the whole file in one write; false with a message when the file cannot be
// written whole. Safe on several threads at once.
bool WriteFrameFile(const OutputFolder& folder, const std::string& folderShown,
                    const std::string& baseName, const FrameView& frame, std::string& error);
// PNG frame files as a sink: through libpng into hostFolder, each staged and renamed into place.
std::unique_ptr<FrameSink> MakePngFramesSink(const std::string& hostFolder, const std::string& folderShown,
                                             const std::string& baseName, bool verbose);
