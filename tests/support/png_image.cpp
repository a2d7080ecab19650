// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/png_image.h"

#include <png.h>

// Decodes a PNG through libpng's simplified interface as 8-bit RGB and packs each three bytes into
// one Rgb, row after row. When reading fails it returns false before image is touched, so the
// caller's old picture stays.
bool ReadPng(const std::string& path, PngImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = Rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  return true;
}
