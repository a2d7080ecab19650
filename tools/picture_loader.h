// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Any common picture, read and fitted to a size through libvips.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/import_options.h"

// Starts libvips once; false with a message when it cannot.
bool StartPictureLoader(const char* programName, std::string& error);

// The picture fitted to width x height: turned upright by its EXIF orientation, in sRGB,
// transparency on black, cropped to the most interesting part or padded with black.
// rgb gets width * height pixels of red, green, blue, rows from the top. False with the
// reason (no file name in it) when the picture cannot be read.
bool LoadFittedPicture(const std::string& path, int width, int height, FitMode fit,
                       std::vector<uint8_t>& rgb, std::string& reason);
// The same for a picture held in memory.
bool LoadFittedPictureFromMemory(const uint8_t* data, size_t size, int width, int height, FitMode fit,
                                 std::vector<uint8_t>& rgb, std::string& reason);
