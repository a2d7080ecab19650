// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An animated GIF through giflib: its head, and each image as a change to the one before.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/gif_palette.h"

struct GifFileType;

// An indexed frame and the colours its indices mean.
struct GifFrame {
  const uint8_t* indices = nullptr;  // width * height, rows from the top
  const GifPalette* palette = nullptr;
};

// giflib's encoder, its bytes appended to a buffer or written to a stream: the head first,
// then images coded apart (AppendGifImage), then Close writes the trailer. One destroyed
// unclosed is closed all the same, its failure unseen.
class GifEncoder {
 public:
  explicit GifEncoder(std::vector<uint8_t>& buffer);
  explicit GifEncoder(FILE* stream);
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // The screen and the global colour table unless every image brings its own (global is
  // nullptr); loop adds the block that makes browsers loop forever.
  bool PutHead(int width, int height, const GifPalette* global, bool loop);
  // Bytes giflib coded elsewhere, to the same output.
  bool PutCoded(const std::vector<uint8_t>& bytes);
  bool Close();
  // giflib's words for what failed.
  std::string Error() const;

  // giflib's handle, for the image's own blocks.
  GifFileType* Handle() { return gif_; }

 private:
  static int Write(GifFileType* gif, const uint8_t* bytes, int count);
  bool Fail(int code);

  std::vector<uint8_t>* buffer_ = nullptr;
  FILE* stream_ = nullptr;
  GifFileType* gif_ = nullptr;
  int error_ = 0;
};

// The file's start: the screen, the global colour table (or none, global nullptr) and the loop
// block; false when giflib fails.
bool AppendGifHead(int width, int height, const GifPalette* global, std::vector<uint8_t>& out);
// The end of the file.
bool AppendGifTrailer(std::vector<uint8_t>& out);

// One image shown for delayCs hundredths of a second, left on the screen for the next.
// Without a frame before it, the whole frame is stored. After one, only the rectangle that
// changed is, and in it the pixels that did not change are transparent where that makes it
// smaller; either way the screen then shows exactly the frame. The transparent index is the
// first one past the palette's colours, so a palette of 256 colours never gets it.
// localPalette: the frame's palette is written with the image. Each image is coded by an
// encoder of its own, so images can be coded on several threads at once.
bool AppendGifImage(int width, int height, const GifFrame& frame, const GifFrame* before, bool localPalette,
                    int delayCs, std::vector<uint8_t>& out);
