// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG files of frames and sheets, through libpng.
#include <cstdint>
#include <string>

#include "tools/frame_sink.h"

// Writes width x height pixels of rgb (3 bytes each, rows from the top) as an 8-bit RGB PNG
// to target, staged and renamed into place; false with a message naming the file.
bool WriteRgbPng(const std::string& target, int width, int height, const uint8_t* rgb,
                 std::string& error);
// The frame's pixels as rgb bytes, rows from the top.
void FrameToRgb(const FrameView& frame, uint8_t* rgb);
