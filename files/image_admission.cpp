// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/image_admission.h"

#include <cstdint>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "platform/dos/dos_error.h"

namespace {

constexpr uint16_t MaxWidth = 640;

// The bytes of an information header up to and including its compression field.
constexpr uint32_t HeaderWithCompression = 20;

bool KnownInfoHeader(uint32_t size) {
  // Only the headers whose width, height and bit count stand where the unit reads them: the
  // Windows ones and the OS/2 2.x ones of 64 bytes and of 16 (which ends after the bit count).
  // The 12-byte OS/2 1.x header keeps 16-bit fields at other offsets.
  return size == 16 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// The fields really describe a plain uncompressed bitmap: no field claims more than its low
// half holds, and the headers end before the pixels begin. A header too short for the
// compression field has none: what stands at its offset is already pixels.
bool FieldsAreSound(const BmpFile& b) {
  const bool uncompressed = b.InfoHeaderSize < HeaderWithCompression || b.Compression == 0;
  return b.Width > 0 && b.Height > 0 && b.WidthHigh == 0 && b.HeightHigh == 0 &&
         b.DataOffsetHigh == 0 && b.BitCountHigh == 0 && KnownInfoHeader(b.InfoHeaderSize) &&
         uncompressed && b.DataOffset >= 14 + b.InfoHeaderSize;
}

bool FileHoldsAllPixels(const BmpFile& b) {
  const int64_t stride = ((static_cast<int64_t>(b.Width) * 3) + 3) & ~int64_t{3};
  return static_cast<int64_t>(b.DataOffset) + stride * b.Height <= b.FileSize;
}

}  // namespace

// The order decides which reason a tool names; the program shows the same five lines for all.
ImageRefusal JudgeImage(int n, const BmpFile& b) {
  if (!FieldsAreSound(b)) return ImageRefusal::Malformed;
  if (b.BitCount != 24) return ImageRefusal::NotTrueColor;
  if (b.Width % 4 != 0) return ImageRefusal::WidthNotMultipleOf4;
  if (b.Width > MaxWidth) return ImageRefusal::TooWide;
  if (b.Height > App.screenHeight) return ImageRefusal::TooTall;
  if (!StoreAdmitsImage(b.Width, b.Height, App.xmsKb)) return ImageRefusal::TooLargeForStore;
  if (n == 2 && (b.Width != App.images[1].bmp.Width || b.Height != App.images[1].bmp.Height)) {
    return ImageRefusal::SizeDiffers;
  }
  if (!FileHoldsAllPixels(b)) return ImageRefusal::Malformed;
  return ImageRefusal::None;
}

void CopyImageIntoStore(int n) {
  ImageSlot& slot = App.images[n];
  const int32_t w = slot.bmp.Width;
  const int32_t h = slot.bmp.Height;
  App.imageWidth = w;
  App.imageHeight = h;
  // An admitted pair is far inside 32 bits.
  App.frameBase = static_cast<int32_t>(StoreFrameBase(w, h));
  for (int32_t r = 1; r <= h; ++r) {
    BmpReadRow(slot.bmp, r, App.rowBuffer.data());
    XmsWrite(static_cast<uint32_t>(3 * w), App.rowBuffer.data(), static_cast<uint32_t>(StoreImageRowOffset(n, r, w, h)));
  }
}

ImageRefusal OpenAndAdmitImage(int n, const std::string& name) {
  if (n != 1 && n != 2) return ImageRefusal::CannotOpen;
  ImageSlot& slot = App.images[n];
  BmpClose(slot.bmp);
  if (!BmpOpenReadOnly(slot.bmp, name)) {
    // A file that opened but was no bitmap was closed again with success.
    return FileError != 0 ? ImageRefusal::CannotOpen : ImageRefusal::NotBitmap;
  }
  const ImageRefusal refusal = JudgeImage(n, slot.bmp);
  if (refusal != ImageRefusal::None) BmpClose(slot.bmp);
  return refusal;
}

ImageRefusal OpenAndLoadImage(int n, const std::string& name) {
  const ImageRefusal refusal = OpenAndAdmitImage(n, name);
  if (refusal == ImageRefusal::None) CopyImageIntoStore(n);
  return refusal;
}

const char* ImageRefusalText(ImageRefusal refusal) {
  switch (refusal) {
    case ImageRefusal::None: return "admitted";
    case ImageRefusal::CannotOpen: return "the file cannot be opened";
    case ImageRefusal::NotBitmap: return "not a BMP file";
    case ImageRefusal::Malformed:
      return "the header does not describe the file (sizes, header type, compression or length)";
    case ImageRefusal::NotTrueColor: return "not a 24-bit true-colour bitmap";
    case ImageRefusal::WidthNotMultipleOf4: return "the width is not a multiple of 4";
    case ImageRefusal::TooWide: return "wider than 640 pixels";
    case ImageRefusal::TooTall: return "taller than the screen";
    case ImageRefusal::TooLargeForStore: return "too large for the frame store";
    case ImageRefusal::SizeDiffers: return "not the same size as the start image";
  }
  return "refused";
}
