// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace {

// A colour table holds 2^bits entries, 2 ... 256; the transparent index needs its own.
int TableBits(int entries) {
  // A single entry still gets one bit, as the smallest table holds two. Five entries step past 2
  // and 4 to 8, so 3 bits.
  int bits = 1;
  while ((1 << bits) < entries) ++bits;
  return bits;
}

// With 16 colours the added entry makes 17, so 5 bits and a table of 32. With 256 the cap holds
// the table at 8 bits and no entry is spare.
int TableBitsOf(const GifPalette& palette) { return TableBits(std::min(palette.count + 1, 256)); }

// giflib's copy of the palette, padded with black to the table's size.
struct ColourMap {
  explicit ColourMap(const GifPalette& palette) {
    std::array<GifColorType, 256> colours{};
    for (int i = 0; i < palette.count; ++i) {
      const size_t at = 3 * static_cast<size_t>(i);
      colours[static_cast<size_t>(i)] = GifColorType{palette.rgb[at], palette.rgb[at + 1], palette.rgb[at + 2]};
    }
    // giflib takes only a power of two here and copies the entries, so the array may end with the
    // constructor. Out of memory leaves map null, which CodeImage and PutHead check.
    map = GifMakeMapObject(1 << TableBitsOf(palette), colours.data());
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;

  ColorMapObject* map = nullptr;
};

// Each index as one number, so that frames with palettes of their own compare by colour.
std::array<uint32_t, 256> Packed(const GifPalette& palette) {
  std::array<uint32_t, 256> packed{};
  for (int i = 0; i < 256; ++i) {
    const size_t at = 3 * static_cast<size_t>(i);
    // Red 255, green 128 and blue 0 give 0xff8000. An index past the count gets a top byte that no
    // colour has, so it never equals a real colour.
    packed[static_cast<size_t>(i)] =
        i < palette.count ? static_cast<uint32_t>(palette.rgb[at] << 16 | palette.rgb[at + 1] << 8 | palette.rgb[at + 2])
                          : 0xff000000u | static_cast<uint32_t>(i);
  }
  return packed;
}

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel whose colour changed; empty when none did.
Rectangle Changed(int width, int height, const GifFrame& frame, const GifFrame& before) {
  const std::array<uint32_t, 256> now = Packed(*frame.palette), then = Packed(*before.palette);
  const size_t w = static_cast<size_t>(width);
  auto differs = [&](int x, int y) {
    const size_t at = static_cast<size_t>(y) * w + static_cast<size_t>(x);
    return now[frame.indices[at]] != then[before.indices[at]];
  };
  auto rowDiffers = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (differs(x, y)) return true;
    return false;
  };
  Rectangle r;
  int top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  if (top == height) return r;
  // Row top is known to differ, so this search stops there at the latest and needs no bound.
  int bottom = height - 1;
  while (!rowDiffers(bottom)) --bottom;
  // The first row sets both edges, and later rows are searched just outside them, so the edges can
  // only widen. Changes in columns 3 and 7 alone give left 3, right 7 and a width of 5.
  int left = width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < left; ++x)
      if (differs(x, y)) {
        left = x;
        break;
      }
    for (int x = width - 1; x > right; --x)
      if (differs(x, y)) {
        right = x;
        break;
      }
  }
  return Rectangle{left, top, right - left + 1, bottom - top + 1};
}

// What an image holds besides its pixels.
struct ImageSetting {
  int width = 0, height = 0;  // the screen's
  Rectangle rectangle;
  const GifPalette* palette = nullptr;
  bool localPalette = false;
  int delayCs = 0;
};

// One image's bytes, coded by an encoder of its own: giflib writes an image only after a
// screen, so the screen it needs is put first and its bytes dropped, as is the trailer.
bool CodeImage(const ImageSetting& setting, std::vector<uint8_t>& pixels, int transparent, std::vector<uint8_t>& out) {
  // Declared before the encoder so that it outlives it: after an early return the encoder's
  // destructor may still write here.
  std::vector<uint8_t> capture;
  GifEncoder encoder(capture);
  if (!encoder.PutHead(setting.width, setting.height, setting.localPalette ? nullptr : setting.palette, false))
    return false;
  const size_t mark = capture.size();
  GifFileType* gif = encoder.Handle();
  GraphicsControlBlock control{};
  // The next image relies on this one staying on the screen, as it may store just a rectangle and
  // leave pixels transparent.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = setting.delayCs;
  control.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t extensionSize = EGifGCBToExtension(&control, extension);
  const Rectangle& r = setting.rectangle;
  std::optional<ColourMap> local;
  if (setting.localPalette) local.emplace(*setting.palette);
  // The control block has to come before the image it applies to. A local table that could not be
  // made counts as a failure, since a null map would tell giflib to use the global table.
  bool ok = (!local || local->map != nullptr) &&
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionSize), extension) == GIF_OK &&
            EGifPutImageDesc(gif, r.left, r.top, r.width, r.height, false, local ? local->map : nullptr) == GIF_OK;
  for (int y = 0; ok && y < r.height; ++y)
    ok = EGifPutLine(gif, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(r.width), r.width) == GIF_OK;
  if (!ok || !encoder.Close() || capture.size() <= mark) return false;
  // capture grew past mark, so there is at least the one-byte trailer to leave off the end.
  out.assign(capture.begin() + static_cast<std::ptrdiff_t>(mark), capture.end() - 1);
  return true;
}

}  // namespace

// giflib keeps this object's address for Write, so the object must stay where it is. A failed open
// leaves gif_ null, and PutHead, PutCoded and Close then return false. Version 89a is the one that
// has the control and loop extensions.
GifEncoder::GifEncoder(std::vector<uint8_t>& buffer) : buffer_(&buffer) {
  gif_ = EGifOpen(this, Write, &error_);
  if (gif_ != nullptr) EGifSetGifVersion(gif_, true);
}

GifEncoder::GifEncoder(FILE* stream) : stream_(stream) {
  gif_ = EGifOpen(this, Write, &error_);
  if (gif_ != nullptr) EGifSetGifVersion(gif_, true);
}

GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

// giflib compares the returned count with what it asked for, so a short write to the stream
// becomes an error there; PutCoded makes the same check itself.
int GifEncoder::Write(GifFileType* gif, const uint8_t* bytes, int count) {
  GifEncoder* encoder = static_cast<GifEncoder*>(gif->UserData);
  if (encoder->buffer_ != nullptr) {
    encoder->buffer_->insert(encoder->buffer_->end(), bytes, bytes + count);
    return count;
  }
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(count), encoder->stream_));
}

bool GifEncoder::Fail(int code) {
  error_ = code;
  return false;
}

bool GifEncoder::PutHead(int width, int height, const GifPalette* global, bool loop) {
  if (gif_ == nullptr) return false;
  std::optional<ColourMap> map;
  if (global != nullptr) {
    map.emplace(*global);
    // Passed on, a null map would mean no global table rather than a failure.
    if (map->map == nullptr) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
  }
  if (EGifPutScreenDesc(gif_, width, height, 8, 0, map ? map->map : nullptr) != GIF_OK) return Fail(gif_->Error);
  if (!loop) return true;
  static const GifByteType Name[] = "NETSCAPE2.0";
  static const GifByteType Repeat[] = {1, 0, 0};  // repeat 0: forever
  // The length 11 leaves out the string's closing zero. The 3 bytes are the sub-block's number and
  // a 16-bit repeat count, low byte first.
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, Name) != GIF_OK || EGifPutExtensionBlock(gif_, 3, Repeat) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK)
    return Fail(gif_->Error);
  return true;
}

// The bytes bypass giflib's own state, so they have to be whole blocks, put after PutHead and
// before Close.
bool GifEncoder::PutCoded(const std::vector<uint8_t>& bytes) {
  if (gif_ == nullptr) return false;
  if (bytes.empty()) return true;
  if (static_cast<size_t>(Write(gif_, bytes.data(), static_cast<int>(bytes.size()))) != bytes.size())
    return Fail(E_GIF_ERR_WRITE_FAILED);
  return true;
}

bool GifEncoder::Close() {
  if (gif_ == nullptr) return false;
  int code = 0;
  const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
  // The handle is gone even when closing failed; clearing it keeps the destructor from closing it
  // again and makes a second Close return false.
  gif_ = nullptr;
  return closed || Fail(code);
}

std::string GifEncoder::Error() const { return GifErrorString(error_); }

bool AppendGifHead(int width, int height, const GifPalette* global, std::vector<uint8_t>& out) {
  std::vector<uint8_t> capture;
  GifEncoder encoder(capture);
  if (!encoder.PutHead(width, height, global, true) || !encoder.Close() || capture.empty()) return false;
  out.insert(out.end(), capture.begin(), capture.end() - 1);
  return true;
}

bool AppendGifTrailer(std::vector<uint8_t>& out) {
  std::vector<uint8_t> capture;
  GifEncoder encoder(capture);
  if (!encoder.PutHead(1, 1, nullptr, false)) return false;
  const size_t mark = capture.size();
  if (!encoder.Close()) return false;
  out.insert(out.end(), capture.begin() + static_cast<std::ptrdiff_t>(mark), capture.end());
  return true;
}

bool AppendGifImage(int width, int height, const GifFrame& frame, const GifFrame* before, bool localPalette,
                    int delayCs, std::vector<uint8_t>& out) {
  const GifPalette& palette = *frame.palette;
  // A palette of 16 colours gets index 16. A full one gets -1; keyed then stays empty and only the
  // plain image is coded.
  const int transparent = palette.count < 256 ? palette.count : -1;
  Rectangle r{0, 0, width, height};
  if (before != nullptr) {
    r = Changed(width, height, frame, *before);
    // Nothing changed: one pixel, unseen, still carries the delay.
    if (r.width == 0) r = Rectangle{0, 0, 1, 1};
  }
  std::vector<uint8_t> plain, keyed;
  plain.reserve(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  for (int y = r.top; y < r.top + r.height; ++y) {
    const uint8_t* row = frame.indices + static_cast<size_t>(y) * static_cast<size_t>(width) + r.left;
    plain.insert(plain.end(), row, row + r.width);
  }
  size_t unchanged = 0;
  if (before != nullptr && transparent >= 0) {
    const std::array<uint32_t, 256> now = Packed(palette), then = Packed(*before->palette);
    keyed = plain;
    size_t i = 0;
    for (int y = r.top; y < r.top + r.height; ++y) {
      const uint8_t* row = before->indices + static_cast<size_t>(y) * static_cast<size_t>(width) + r.left;
      for (int x = 0; x < r.width; ++x, ++i) {
        // i counts through the cut-out rectangle and row starts at r.left of the full-width frame,
        // so both name the same pixel.
        if (now[keyed[i]] != then[row[x]]) continue;
        keyed[i] = static_cast<uint8_t>(transparent);
        ++unchanged;
      }
    }
  }
  const ImageSetting setting{width, height, r, &palette, localPalette, delayCs};
  std::vector<uint8_t> image;
  if (!keyed.empty() && !CodeImage(setting, keyed, transparent, image)) return false;
  // With a third of the rectangle unchanged the runs of the transparent index always coded
  // smaller in trials (by 1.1 to 16 times); below that both are tried.
  if (unchanged * 3 < plain.size()) {
    // Of 100 pixels, 33 unchanged lead here and 34 do not. Without keyed, unchanged is 0, so the
    // plain image is coded here; a tie in size also goes to it.
    std::vector<uint8_t> plainImage;
    if (!CodeImage(setting, plain, -1, plainImage)) return false;
    if (image.empty() || plainImage.size() <= image.size()) image.swap(plainImage);
  }
  // out is touched only here, after the coding has succeeded, so a failure leaves it as it was.
  out.insert(out.end(), image.begin(), image.end());
  return true;
}
