// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sequence as an animated GIF that loops as the program plays it: 1 ... N ... 2, again.
#include <memory>
#include <string>

#include "tools/frame_sink.h"

// Frames are kept until Finish, which makes one palette for all of them and writes the file.
// delayMs is rounded to the hundredths of a second a GIF counts in.
std::unique_ptr<FrameSink> MakeGifSink(const std::string& target, int delayMs, std::string& error);
