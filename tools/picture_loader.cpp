// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/picture_loader.h"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/input_file.h"
#include "platform/library_environment.h"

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

// A source released whatever way the load ends.
class SourceRef {
 public:
  explicit SourceRef(VipsSource* source) : source_(source) {}
  SourceRef(const SourceRef&) = delete;
  SourceRef& operator=(const SourceRef&) = delete;
  ~SourceRef() {
    if (source_ != nullptr) g_object_unref(source_);
  }
  VipsSource* get() const { return source_; }

 private:
  VipsSource* source_;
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

// The whole run, libraries included, stays within this; what a decoder holds of a picture at
// once must leave room for the rest (the libraries' code, the shrink, the fitted result).
constexpr double MemoryBudgetMB = 512;
constexpr double DecoderBytes = 256.0 * 1024 * 1024;

// Past this a picture would take minutes to shrink even where it streams, and no camera makes
// such pictures; a decompression bomb does.
constexpr double MaxPixels = 400e6;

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

// ImageMagick keeps a picture's pixels at 8 bytes each; past its memory it spills them into
// the run's own temporary folder, which every exit removes. Its bitmap reader holds the file's
// pixels too, up to 4 bytes each, which bounds the picture: 64 million pixels (8000 x 8000).
constexpr double MagickMaxPixels = 64e6;

void BoundImageMagick() {
  SetLibrarySetting("MAGICK_MEMORY_LIMIT", "128MiB");
  SetLibrarySetting("MAGICK_MAP_LIMIT", "128MiB");
  SetLibrarySetting("MAGICK_DISK_LIMIT", "1GiB");
  // Behind the tool's own check of the header, with room to spare.
  SetLibrarySetting("MAGICK_AREA_LIMIT", "72MP");
  SetLibrarySetting("MAGICK_WIDTH_LIMIT", "32000");
  SetLibrarySetting("MAGICK_HEIGHT_LIMIT", "32000");
  SetLibrarySetting("MAGICK_THREAD_LIMIT", "2");
}

// How a format's decoder holds the picture: bytes per pixel it keeps for the whole picture at
// once (0: it streams rows), and what to call it in a refusal.
struct DecoderHold {
  double bytesPerPixel;
  const char* kind;
};

int SampleBytes(VipsBandFormat format) {
  return static_cast<int>(vips_format_sizeof(format));
}

bool Interlaced(VipsImage* header) {
  int interlaced = 0;
  return vips_image_get_typeof(header, "interlaced") != 0 && vips_image_get_int(header, "interlaced", &interlaced) == 0 &&
         interlaced != 0;
}

DecoderHold HoldOf(VipsImage* header, std::string_view loader) {
  const double bands = header->Bands;
  const double sample = SampleBytes(header->BandFmt);
  const auto starts = [&](std::string_view name) { return loader.substr(0, name.size()) == name; };
  // A progressive JPEG keeps every DCT coefficient, two bytes a sample, at the full size
  // however far it is shrunk on load.
  if (starts("jpegload")) return Interlaced(header) ? DecoderHold{bands * 2, "a progressive JPEG"} : DecoderHold{0, ""};
  if (starts("pngload")) return Interlaced(header) ? DecoderHold{bands * sample, "an interlaced PNG"} : DecoderHold{0, ""};
  // Each frame is drawn whole onto the canvas, and the frame before is kept to draw on.
  if (starts("gifload")) return {8, "a GIF"};
  // A lossless WebP is decoded whole, four bytes a pixel, before it is scaled.
  if (starts("webpload")) return {4, "a WebP"};
  // One strip or tile may hold the whole picture.
  if (starts("tiffload")) return {bands * sample, "a TIFF"};
  if (starts("magickload")) return {4, "a bitmap"};
  return {bands * sample, "a picture of this format"};
}

std::string Millions(double pixels) { return std::to_string(static_cast<long long>(pixels / 1e6)); }

// Up to the height in the information header.
constexpr int BitmapHeaderBytes = 26;

int32_t LittleEndian32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

std::string BitmapRefusal(double width, double height) {
  return "is " + std::to_string(static_cast<long long>(width)) + " x " + std::to_string(static_cast<long long>(height)) +
         " pixels; bitmaps of more than " + Millions(MagickMaxPixels) + " million pixels are not read";
}

// ImageMagick sets up its whole pixel store before it looks at the pixels, so the size its
// header claims is judged first. An old core header (12 bytes) has 16-bit sizes, too small to
// matter. A file length in the header that is not the file's own (0 included) ImageMagick
// refuses too, but loses memory doing so: that refusal is made here.
bool BitmapSizeAcceptable(const uint8_t* head, size_t size, uint64_t fileSize, std::string& reason) {
  if (size < BitmapHeaderBytes) return true;
  const uint32_t claimed = static_cast<uint32_t>(LittleEndian32(head + 2));
  if (claimed != fileSize) {
    reason = "is not a whole bitmap: its header says " + std::to_string(claimed) + " bytes, the file has " +
             std::to_string(fileSize);
    return false;
  }
  if (LittleEndian32(head + 14) < 40) return true;
  const double width = std::abs(static_cast<double>(LittleEndian32(head + 18)));
  const double height = std::abs(static_cast<double>(LittleEndian32(head + 22)));
  if (width * height <= MagickMaxPixels) return true;
  reason = BitmapRefusal(width, height);
  return false;
}

// The header alone tells the size; false with the reason when reading the picture would take
// more memory or time than the run has.
bool SizeAcceptable(VipsImage* header, std::string& reason) {
  const char* loaderName = nullptr;
  if (vips_image_get_typeof(header, "vips-loader") == 0 || vips_image_get_string(header, "vips-loader", &loaderName) != 0)
    loaderName = "";
  const double width = header->Xsize, height = header->Ysize, pixels = width * height;
  const DecoderHold hold = HoldOf(header, loaderName);
  const std::string size = "is " + std::to_string(header->Xsize) + " x " + std::to_string(header->Ysize) + " pixels; ";
  vips_error_clear();
  if (pixels > MaxPixels) {
    reason = size + "pictures of more than " + Millions(MaxPixels) + " million pixels are not read";
    return false;
  }
  if (std::string_view(loaderName).substr(0, 10) == "magickload" && pixels > MagickMaxPixels) {
    reason = BitmapRefusal(width, height);
    return false;
  }
  if (hold.bytesPerPixel * pixels > DecoderBytes) {
    reason = size + hold.kind + " is decoded whole, and one of more than " +
             Millions(DecoderBytes / hold.bytesPerPixel) + " million pixels would not fit in the " +
             std::to_string(static_cast<int>(MemoryBudgetMB)) + " MB this tool reads within";
    return false;
  }
  return true;
}

VipsInteresting Strategy(FitMode fit) { return fit == FitMode::Crop ? VIPS_INTERESTING_ATTENTION : VIPS_INTERESTING_NONE; }

// The picture's header, with the loader chosen by its bytes; nullptr with the reason.
VipsImage* OpenHeader(VipsSource* source, std::string& reason) {
  if (vips_foreign_find_load_source(source) == nullptr) {
    vips_error_clear();
    reason = "not a picture in a format that can be read";
    return nullptr;
  }
  VipsImage* header = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  if (header == nullptr) reason = "cannot be read: " + TakeVipsError();
  return header;
}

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

// Loaded and shrunk at once: JPEG and WebP decode at the smaller size straight away.
bool LoadFromSource(VipsSource* source, int width, int height, FitMode fit, std::vector<uint8_t>& rgb,
                    std::string& reason) {
  VipsImage* header = OpenHeader(source, reason);
  if (header == nullptr) return false;
  const bool acceptable = SizeAcceptable(header, reason);
  g_object_unref(header);
  if (!acceptable) return false;
  ImageChain chain;
  VipsImage* loaded = nullptr;
  // libvips 8.14 hands a thumbnail's fail_on argument on to file loaders only; a source's
  // loader takes it from the option string.
  if (vips_thumbnail_source(source, &loaded, width, "height", height, "crop", Strategy(fit), "option_string",
                            "fail_on=truncated", nullptr) != 0) {
    reason = "cannot be read: " + TakeVipsError();
    return false;
  }
  return Finish(loaded, chain, width, height, rgb, reason);
}

// A picture loaded without shrink-on-load (a bitmap, through ImageMagick), fitted; the image
// is released whatever happens.
bool FitLoaded(VipsImage* image, int width, int height, FitMode fit, std::vector<uint8_t>& rgb,
               std::string& reason) {
  ImageChain chain;
  chain.Keep(image);
  if (!SizeAcceptable(image, reason)) return false;
  VipsImage* loaded = nullptr;
  if (vips_thumbnail_image(image, &loaded, width, "height", height, "crop", Strategy(fit), nullptr) != 0) {
    reason = "cannot be read: " + TakeVipsError();
    return false;
  }
  return Finish(loaded, chain, width, height, rgb, reason);
}

// libvips reads bitmaps through ImageMagick by a name only: the descriptor's own, with the
// format given, so that nothing in the file's name is read as an option or another format.
bool LoadBitmap(const std::string& name, int width, int height, FitMode fit, std::vector<uint8_t>& rgb,
                std::string& reason) {
  VipsImage* image = nullptr;
  if (vips_magickload(name.c_str(), &image, "access", VIPS_ACCESS_SEQUENTIAL, nullptr) != 0) {
    // ImageMagick's message ends in the descriptor's name and its own source line.
    std::string text = TakeVipsError();
    text.resize(std::min(text.size(), text.find(" `")));
    reason = "cannot be read: " + text;
    return false;
  }
  return FitLoaded(image, width, height, fit, rgb, reason);
}

std::string OpenFault(InputFileFault fault, int errnoValue) {
  switch (fault) {
    case InputFileFault::Missing:
      return "no such file";
    case InputFileFault::Folder:
      return "is a folder";
    case InputFileFault::NotRegular:
      // A pipe with no writer would wait for ever, a device give endless bytes.
      return "is not a regular file";
    default:
      return std::string("cannot be read (") + std::strerror(errnoValue) + ")";
  }
}

}  // namespace

bool StartPictureLoader(const char* programName, std::string& error) {
  static bool started = false;
  if (started) return true;
  std::string noFolder;
  const bool confined = ConfineLibraryTemporaries(noFolder);
  BoundImageMagick();
  // Without a folder of its own ImageMagick gets no disk at all: a bitmap too large for its
  // memory is refused rather than leave its pixels where no exit removes them.
  if (!confined) SetLibrarySetting("MAGICK_DISK_LIMIT", "0");
  if (VIPS_INIT(programName) != 0) {
    error = "the picture library cannot be started: " + TakeVipsError();
    return false;
  }
  vips_block_untrusted_set(TRUE);
  vips_operation_block_set("VipsForeignLoadMagick", TRUE);
  // One load at a time: cached operations would only keep decoded pictures alive, and each
  // worker thread holds buffers of its own.
  vips_cache_set_max(0);
  vips_cache_set_max_mem(0);
  vips_concurrency_set(2);
  g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                        G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                    DropLogMessage, nullptr);
  started = true;
  return true;
}

bool LoadFittedPicture(const std::string& path, int width, int height, FitMode fit,
                       std::vector<uint8_t>& rgb, std::string& reason) {
  InputFile file;
  int errnoValue = 0;
  if (const InputFileFault fault = file.Open(path, errnoValue); fault != InputFileFault::None) {
    reason = OpenFault(fault, errnoValue);
    return false;
  }
  const SourceRef source(vips_source_new_from_descriptor(file.Descriptor()));
  if (source.get() == nullptr) {
    reason = "cannot be read: " + TakeVipsError();
    return false;
  }
  unsigned char* head = nullptr;
  const gint64 headSize = vips_source_sniff_at_most(source.get(), &head, BitmapHeaderBytes);
  if (headSize > 0 && LooksLikeBitmap(head, static_cast<size_t>(headSize))) {
    if (!BitmapSizeAcceptable(head, static_cast<size_t>(headSize), file.Size(), reason)) return false;
    const BitmapLoaderGate gate(true);
    return LoadBitmap("bmp:" + file.DescriptorName(), width, height, fit, rgb, reason);
  }
  return LoadFromSource(source.get(), width, height, fit, rgb, reason);
}

bool LoadFittedPictureFromMemory(const uint8_t* data, size_t size, int width, int height, FitMode fit,
                                 std::vector<uint8_t>& rgb, std::string& reason) {
  const bool bitmap = LooksLikeBitmap(data, size);
  const BitmapLoaderGate gate(bitmap);
  const SourceRef source(vips_source_new_from_memory(data, size));
  if (source.get() == nullptr) {
    reason = "cannot be read: " + TakeVipsError();
    return false;
  }
  if (!bitmap) return LoadFromSource(source.get(), width, height, fit, rgb, reason);
  // Bitmaps have no source loader of their own; they are read from the bytes.
  if (!BitmapSizeAcceptable(data, size, size, reason)) return false;
  VipsImage* image = nullptr;
  if (vips_magickload_buffer(const_cast<uint8_t*>(data), size, &image, "access", VIPS_ACCESS_SEQUENTIAL, nullptr) != 0) {
    reason = "cannot be read: " + TakeVipsError();
    return false;
  }
  return FitLoaded(image, width, height, fit, rgb, reason);
}
