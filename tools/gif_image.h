// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of an animated GIF: its head, and each image as a change to the one shown before.
#include <cstdint>
#include <vector>

#include "tools/gif_palette.h"

// An indexed frame and the colours its indices mean.
struct GifFrame {
  const uint8_t* indices = nullptr;  // width * height, rows from the top
  const GifPalette* palette = nullptr;
};

// The file's start: the screen, the global colour table unless every image brings its own
// (global is nullptr), and the block that makes browsers loop forever.
void AppendGifHead(int width, int height, const GifPalette* global, std::vector<uint8_t>& out);
// The end of the file.
void AppendGifTrailer(std::vector<uint8_t>& out);

// One image shown for delayCs hundredths of a second, left on the screen for the next.
// Without a frame before it, the whole frame is stored. After one, only the rectangle that
// changed is, and in it the pixels that did not change are transparent where that makes it
// smaller; either way the screen then shows exactly the frame. The transparent index is the
// first one past the palette's colours, so a palette of 256 colours never gets it.
// localPalette: the frame's palette is written with the image.
void AppendGifImage(int width, int height, const GifFrame& frame, const GifFrame* before, bool localPalette,
                    int delayCs, std::vector<uint8_t>& out);
