// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Computed frames as the program's frame files, or as PNG files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "morph/frame_render.h"
#include "platform/dos/output_folder.h"
#include "tools/frame_sink.h"

// File name of frame n: BASE, two digits (three for frame 100), "." and the extension.
std::string FrameFileName(const std::string& baseName, int n, const std::string& extension = "bmp");
// The layout of the program's own frame files of width x height, for the engine to compute
// the pixels into; false when such a picture is too large for a bitmap file.
bool FrameFileLayout(int width, int height, FrameFiles& layout);
// Writes frame n's whole file of that layout into the folder under its name, in one write;
// false with a message when it cannot be written whole. Safe on several threads at once.
bool WriteFrameFile(const OutputFolder& folder, const std::string& folderShown, const std::string& baseName,
                    int n, const uint8_t* file, size_t bytes, std::string& error);
// PNG frame files as a sink: through libpng into hostFolder, each staged and renamed into place.
std::unique_ptr<FrameSink> MakePngFramesSink(const std::string& hostFolder, const std::string& folderShown,
                                             const std::string& baseName, bool verbose);
