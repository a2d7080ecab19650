// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sequence as an animated GIF that loops as the program plays it.
#include <memory>
#include <string>

#include "tools/frame_sink.h"
#include "tools/playback_order.h"

// One palette for all frames, or one for each: each frame then looks better, and the file
// grows by its tables and by the still areas that no longer match from frame to frame.
enum class GifPalettes { Global, PerFrame };

// Frames are kept (3 bytes a pixel) until Finish, which maps and encodes them on the engine's
// threads and writes the file. Each step's delay is rounded to the hundredths of a second a
// GIF counts in.
std::unique_ptr<FrameSink> MakeGifSink(const std::string& target, const PlaybackSettings& playback,
                                       GifPalettes palettes, std::string& error);
