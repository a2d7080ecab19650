// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/png_export.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>

#include "tools/staged_file.h"

namespace {

// Writes RGB pixels as a PNG into a staged file, which is committed only when libpng has finished
// and the stream shows no error. A fatal libpng error stores its text in the PngFailure and jumps
// back into Encode, which turns the jump into a plain false for WriteRgbPng to report. FrameToRgb
// prepares a frame's four-byte pixels as the three-byte ones the writer takes.
struct PngFailure {
  std::string message;
};

// libpng requires that this handler never returns. The text is copied before the jump, because the
// stack frames it may live in are gone afterwards.
void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

// Without a handler of its own libpng would print warnings to standard error.
void OnPngWarning(png_structp, png_const_charp) {}

// Kept apart from the caller's objects: a longjmp must not skip their destructors.
bool Encode(FILE* stream, int width, int height, const uint8_t* rgb, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 at first and 1 when OnPngError jumps back, so this one branch cleans up after
  // any later failure. png and info are not changed between the two, which keeps their values
  // valid here.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // Level 3 deflates photos about as small as the default 6 in less than half the time; a
  // sheet of 100 large frames is 30 million pixels.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteRgbPng(const std::string& target, int width, int height, const uint8_t* rgb,
                 std::string& error) {
  StagedFile file;
  if (!file.Open(target, error)) return false;
  PngFailure failure;
  // Buffered output can fail without libpng noticing, so the stream's own error flag is checked as
  // well.
  if (!Encode(file.Stream(), width, height, rgb, failure) || std::ferror(file.Stream())) {
    error = std::ferror(file.Stream()) ? FileFailure(target, "cannot be written whole", errno)
                                       : file.Shown() + ": " + failure.message;
    return false;
  }
  return file.Commit(error);
}

// Frame pixels are blue, green, red and a fourth byte that is dropped: 10 20 30 0 becomes 30 20
// 10. Rows follow each other without gaps, and rgb needs room for width * height * 3 bytes.
void FrameToRgb(const FrameView& frame, uint8_t* rgb) {
  const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
  for (size_t i = 0; i < pixels; ++i) {
    rgb[3 * i] = frame.rows[4 * i + 2];
    rgb[3 * i + 1] = frame.rows[4 * i + 1];
    rgb[3 * i + 2] = frame.rows[4 * i];
  }
}
