// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/png_writer.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen/screen_state.h"

namespace {

// Turns the shared screen state into a packed 8-bit RGB image and hands it to libpng.
// WriteScreenPng picks the converter by screen mode, and both converters fill the same RgbImage,
// so one write path serves either. Text mode, an unusable surface or a failed write gives false.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue per pixel, rows top down
};

// The visible part only: the guard column and row are never on the monitor.
bool FromTrueColor(const ScreenState& s, RgbImage& image) {
  // Stored rows lie width + 1 pixels apart: at width 640, row 2 starts at index 1282, past two
  // guard pixels.
  const size_t stride = static_cast<size_t>(s.width) + 1;
  if (s.width <= 0 || s.height <= 0 ||
      s.trueColor.size() < stride * (static_cast<size_t>(s.height) + 1))
    return false;
  image.width = s.width;
  image.height = s.height;
  image.pixels.resize(static_cast<size_t>(s.width) * s.height * 3);
  uint8_t* out = image.pixels.data();
  for (int y = 0; y < s.height; ++y) {
    const uint32_t* row = &s.trueColor[static_cast<size_t>(y) * stride];
    for (int x = 0; x < s.width; ++x) {
      *out++ = static_cast<uint8_t>(row[x] >> 16);
      *out++ = static_cast<uint8_t>(row[x] >> 8);
      *out++ = static_cast<uint8_t>(row[x]);
    }
  }
  return true;
}

// 6-bit DAC value to 8 bits, so that 63 becomes 255.
uint8_t DacTo8Bit(uint8_t v) {
  // Masking keeps the shifted value within a byte; 42 then gives 168 | 2 = 170.
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

void FromVga(const ScreenState& s, RgbImage& image) {
  image.width = 320;
  image.height = 200;
  // Each palette index becomes three bytes, so 64000 indices need 192000.
  image.pixels.resize(s.vga.size() * 3);
  uint8_t* out = image.pixels.data();
  for (uint8_t index : s.vga)
    for (uint8_t component : s.palette[index]) *out++ = DacTo8Bit(component);
}

}  // namespace

bool WriteScreenPng(const std::string& hostPath) {
  const ScreenState& s = Screen();
  RgbImage image;
  if (s.mode == ScreenMode::TrueColor) {
    if (!FromTrueColor(s, image)) return false;
  } else if (s.mode == ScreenMode::Vga) {
    FromVga(s, image);
  } else {
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The row stride counts components, not pixels: 960 for a 320-wide image; a positive stride
  // means top row first.
  const bool written = png_image_write_to_file(&png, hostPath.c_str(), 0, image.pixels.data(),
                                               image.width * 3, nullptr) != 0;
  png_image_free(&png);
  return written;
}
