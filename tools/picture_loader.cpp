// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/picture_loader.h"

#include <vips/vips.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The libvips images of one load, released together whatever way the load ends.
class ImageChain {
 public:
  ~ImageChain() {
    for (VipsImage* image : images_) g_object_unref(image);
  }
  VipsImage* Keep(VipsImage* image) {
    images_.push_back(image);
    return image;
  }

 private:
  std::vector<VipsImage*> images_;
};

// The first line of libvips' error text, which names the loader and the fault.
std::string TakeVipsError() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  const size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text.empty() ? "the picture could not be decoded" : text;
}

// Warnings about odd files are the message's business, not a line of their own.
void DropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// ImageMagick reads a great many formats, some of which run code or reach other files; it
// is let in for bitmaps only, which libvips has no loader of its own for.
bool LooksLikeBitmap(const uint8_t* head, size_t size) { return size >= 2 && head[0] == 'B' && head[1] == 'M'; }

class BitmapLoaderGate {
 public:
  explicit BitmapLoaderGate(bool open) : open_(open) {
    if (open_) vips_operation_block_set("VipsForeignLoadMagick", FALSE);
  }
  ~BitmapLoaderGate() {
    if (open_) vips_operation_block_set("VipsForeignLoadMagick", TRUE);
  }

 private:
  bool open_;
};

// From the loaded, shrunk picture to width x height RGB bytes.
bool Finish(VipsImage* loaded, ImageChain& chain, int width, int height, std::vector<uint8_t>& rgb,
            std::string& reason) {
  VipsImage* image = chain.Keep(loaded);
  VipsImage* next = nullptr;
  if (image->Type != VIPS_INTERPRETATION_sRGB || image->BandFmt != VIPS_FORMAT_UCHAR) {
    if (vips_colourspace(image, &next, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return reason = TakeVipsError(), false;
    image = chain.Keep(next);
  }
  if (vips_image_hasalpha(image)) {
    VipsArrayDouble* black = vips_array_double_newv(1, 0.0);
    const int failed = vips_flatten(image, &next, "background", black, nullptr);
    vips_area_unref(VIPS_AREA(black));
    if (failed != 0) return reason = TakeVipsError(), false;
    image = chain.Keep(next);
  }
  if (image->Bands > 3) {
    if (vips_extract_band(image, &next, 0, "n", 3, nullptr) != 0) return reason = TakeVipsError(), false;
    image = chain.Keep(next);
  } else if (image->Bands < 3) {
    VipsImage* copies[3] = {image, image, image};
    if (vips_bandjoin(copies, &next, 3, nullptr) != 0) return reason = TakeVipsError(), false;
    image = chain.Keep(next);
  }
  if (vips_cast_uchar(image, &next, nullptr) != 0) return reason = TakeVipsError(), false;
  image = chain.Keep(next);
  // Centred: what crop leaves over is cut evenly, what pad leaves open is black.
  if (vips_gravity(image, &next, VIPS_COMPASS_DIRECTION_CENTRE, width, height, "extend", VIPS_EXTEND_BLACK,
                   nullptr) != 0)
    return reason = TakeVipsError(), false;
  image = chain.Keep(next);
  size_t bytes = 0;
  void* memory = vips_image_write_to_memory(image, &bytes);
  if (memory == nullptr) return reason = TakeVipsError(), false;
  const size_t expected = static_cast<size_t>(width) * height * 3;
  const bool whole = bytes == expected;
  if (whole) rgb.assign(static_cast<uint8_t*>(memory), static_cast<uint8_t*>(memory) + bytes);
  g_free(memory);
  if (!whole) reason = "the fitted picture came out at the wrong size";
  return whole;
}

// Past this a picture would take minutes to shrink (formats without shrink-on-load decode
// every pixel), and no camera makes such pictures; a decompression bomb does.
constexpr double MaxPixels = 400e6;

// The header alone tells the size; false with the reason when the picture is too large.
bool SizeAcceptable(VipsImage* header, std::string& reason) {
  const int width = header->Xsize, height = header->Ysize;
  g_object_unref(header);
  if (static_cast<double>(width) * height <= MaxPixels) return true;
  reason = "is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; pictures of more than 400 million pixels are not read";
  return false;
}

VipsInteresting Strategy(FitMode fit) { return fit == FitMode::Crop ? VIPS_INTERESTING_ATTENTION : VIPS_INTERESTING_NONE; }

// A file by its path, or bytes in memory.
struct PictureSource {
  const char* path;
  const uint8_t* data;
  size_t size;
};

bool LoaderKnown(const PictureSource& s) {
  return (s.path != nullptr ? vips_foreign_find_load(s.path) : vips_foreign_find_load_buffer(s.data, s.size)) !=
         nullptr;
}

VipsImage* OpenHeader(const PictureSource& s) {
  return s.path != nullptr ? vips_image_new_from_file(s.path, nullptr)
                           : vips_image_new_from_buffer(s.data, s.size, "", nullptr);
}

// Loaded and shrunk at once: JPEG and WebP decode at the smaller size straight away.
int Thumbnail(const PictureSource& s, int width, int height, FitMode fit, VipsImage** out) {
  if (s.path != nullptr)
    return vips_thumbnail(s.path, out, width, "height", height, "crop", Strategy(fit), "fail_on",
                          VIPS_FAIL_ON_TRUNCATED, nullptr);
  return vips_thumbnail_buffer(const_cast<uint8_t*>(s.data), s.size, out, width, "height", height, "crop",
                               Strategy(fit), "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
}

bool LoadFitted(const PictureSource& source, bool bitmap, int width, int height, FitMode fit,
                std::vector<uint8_t>& rgb, std::string& reason) {
  const BitmapLoaderGate gate(bitmap);
  if (!LoaderKnown(source)) {
    vips_error_clear();
    reason = "not a picture in a format that can be read";
    return false;
  }
  VipsImage* header = OpenHeader(source);
  if (header == nullptr) {
    reason = "cannot be read: " + TakeVipsError();
    return false;
  }
  if (!SizeAcceptable(header, reason)) return false;
  ImageChain chain;
  VipsImage* loaded = nullptr;
  if (Thumbnail(source, width, height, fit, &loaded) != 0) {
    reason = "cannot be read: " + TakeVipsError();
    return false;
  }
  return Finish(loaded, chain, width, height, rgb, reason);
}

}  // namespace

bool StartPictureLoader(const char* programName, std::string& error) {
  if (VIPS_INIT(programName) != 0) {
    error = "the picture library cannot be started: " + TakeVipsError();
    return false;
  }
  vips_block_untrusted_set(TRUE);
  vips_operation_block_set("VipsForeignLoadMagick", TRUE);
  g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                        G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                    DropLogMessage, nullptr);
  return true;
}

bool LoadFittedPicture(const std::string& path, int width, int height, FitMode fit,
                       std::vector<uint8_t>& rgb, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  uint8_t head[2] = {};
  in.read(reinterpret_cast<char*>(head), 2);
  const PictureSource source{path.c_str(), nullptr, 0};
  return LoadFitted(source, LooksLikeBitmap(head, static_cast<size_t>(in.gcount())), width, height, fit, rgb,
                    reason);
}

bool LoadFittedPictureFromMemory(const uint8_t* data, size_t size, int width, int height, FitMode fit,
                                 std::vector<uint8_t>& rgb, std::string& reason) {
  const PictureSource source{nullptr, data, size};
  return LoadFitted(source, LooksLikeBitmap(data, size), width, height, fit, rgb, reason);
}
