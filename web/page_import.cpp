// SPDX-License-Identifier: GPL-3.0-or-later
// What the page calls into the program for: a photo the browser decoded and cropped, made into
// the pair's 24-bit form by the program's own BMP unit.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/bmp_file.h"

namespace {
std::vector<uint8_t> LastFile;
}

// rgba: width x height pixels, top row first, 4 bytes each. Returns the file's bytes (valid
// until the next call) and their count in *size; null when the size makes no such file.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* QvWebBmpFromRgba(const uint8_t* rgba, int width, int height,
                                                                  int* size) {
  *size = 0;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
  const auto w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
  if (!BmpNewFileBytes(w, h, LastFile)) return nullptr;
  for (int row = 1; row <= height; ++row) {
    uint8_t* out = LastFile.data() + BmpFileRowOffset(w, h, row);
    const uint8_t* in = rgba + static_cast<size_t>(row - 1) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      out[3 * x] = in[4 * x + 2];
      out[3 * x + 1] = in[4 * x + 1];
      out[3 * x + 2] = in[4 * x];
    }
  }
  *size = static_cast<int>(LastFile.size());
  return LastFile.data();
}
