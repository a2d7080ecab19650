// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/png_export.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>

// Each step is kept apart from the caller's objects: libpng's longjmp must not skip their
// destructors.
struct PngRowWriter::Encoder {
  // A null info is accepted here, which is the state left when only png_create_info_struct failed.
  ~Encoder() {
    if (png != nullptr) png_destroy_write_struct(&png, &info);
  }
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string message;  // libpng's reason for the last failure
};

namespace {

// libpng requires that its error handler never return. The text is stored in Encoder::message
// first, then the jump goes to the setjmp that Start, Rows or End has set.
void OnPngError(png_structp png, png_const_charp message) {
  static_cast<std::string*>(png_get_error_ptr(png))->assign(message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool Start(png_structp png, png_infop info, FILE* stream, int width, int height) {
  // A failure in a libpng call below comes back here with a nonzero value and turns into false.
  // Rows and End each set this again, because a jump into a function that has returned is
  // undefined.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, stream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // Level 3 deflates photos about as small as the default 6 in less than half the time; a
  // sheet of 100 large frames is 30 million pixels.
  png_set_compression_level(png, 3);
  // Writes out the header chunks, so the size, colour space and compression level have to be set
  // before it.
  png_write_info(png, info);
  return true;
}

bool Rows(png_structp png, const uint8_t* rgb, int count, int width) {
  if (setjmp(png_jmpbuf(png))) return false;
  // The cast keeps the offset in size_t, as y * width * 3 could overflow an int in a large
  // picture.
  for (int y = 0; y < count; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
  return true;
}

bool End(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

// Defaulted here because unique_ptr needs the complete Encoder type to destroy it.
PngRowWriter::PngRowWriter() = default;
PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::Open(const std::string& target, int width, int height, std::string& error) {
  if (!file_.Open(target, error)) return false;
  width_ = width;
  encoder_ = std::make_unique<Encoder>();
  encoder_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoder_->message, OnPngError, OnPngWarning);
  if (encoder_->png != nullptr) encoder_->info = png_create_info_struct(encoder_->png);
  // Also covers a failed png_create_write_struct, since info then stays null.
  if (encoder_->info == nullptr) {
    encoder_->message = "out of memory";
    return Failed(error);
  }
  return Start(encoder_->png, encoder_->info, file_.Stream(), width, height) || Failed(error);
}

bool PngRowWriter::Write(const uint8_t* rgb, int count, std::string& error) {
  // Failed resets encoder_, so a call after a failure, or before Open, ends here instead of using
  // a null pointer.
  if (encoder_ == nullptr) return Failed(error);
  return Rows(encoder_->png, rgb, count, width_) || Failed(error);
}

bool PngRowWriter::Finish(std::string& error) {
  if (encoder_ == nullptr) return Failed(error);
  if (!End(encoder_->png, encoder_->info) || std::ferror(file_.Stream())) return Failed(error);
  encoder_.reset();
  return file_.Commit(error);
}

bool PngRowWriter::Failed(std::string& error) {
  // Saved first, since the calls that follow may change errno.
  const int cause = errno;
  if (file_.Stream() != nullptr && std::ferror(file_.Stream()))
    error = FileFailure(file_.Target(), "cannot be written whole", cause);
  else
    error = file_.Shown() + ": " + (encoder_ != nullptr ? encoder_->message : "the file is not open");
  // The message has been copied into error by now, so the encoder that owns it can go.
  encoder_.reset();
  file_.Discard();
  return false;
}

bool WriteRgbPng(const std::string& target, int width, int height, const uint8_t* rgb,
                 std::string& error) {
  PngRowWriter writer;
  return writer.Open(target, width, height, error) && writer.Write(rgb, height, error) && writer.Finish(error);
}

void FrameToRgb(const FrameView& frame, uint8_t* rgb) {
  const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
  for (size_t i = 0; i < pixels; ++i) {
    // A frame has four bytes a pixel, blue first, and rows without gaps: 10 20 30 0 becomes 30 20
    // 10.
    rgb[3 * i] = frame.rows[4 * i + 2];
    rgb[3 * i + 1] = frame.rows[4 * i + 1];
    rgb[3 * i + 2] = frame.rows[4 * i];
  }
}
