// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_image.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "tools/gif_lzw.h"

namespace {

void PutShort(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xff));
  out.push_back(static_cast<uint8_t>(value >> 8 & 0xff));
}

// A colour table holds 2^bits entries, 2 ... 256; the transparent index needs its own.
int TableBits(int entries) {
  int bits = 1;
  while ((1 << bits) < entries) ++bits;
  return bits;
}

int TableBitsOf(const GifPalette& palette) { return TableBits(std::min(palette.count + 1, 256)); }

void PutTable(std::vector<uint8_t>& out, const GifPalette& palette) {
  const int size = 1 << TableBitsOf(palette);
  for (int i = 0; i < size; ++i)
    for (int c = 0; c < 3; ++c) out.push_back(i < palette.count ? palette.rgb[static_cast<size_t>(3 * i + c)] : 0);
}

// Each index as one number, so that frames with palettes of their own compare by colour.
std::array<uint32_t, 256> Packed(const GifPalette& palette) {
  std::array<uint32_t, 256> packed{};
  for (int i = 0; i < 256; ++i) {
    const size_t at = 3 * static_cast<size_t>(i);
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
  int bottom = height - 1;
  while (!rowDiffers(bottom)) --bottom;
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

void PutControl(std::vector<uint8_t>& out, int delayCs, int transparent) {
  constexpr int DoNotDispose = 1;
  out.insert(out.end(), {0x21, 0xf9, 4, static_cast<uint8_t>(DoNotDispose << 2 | (transparent >= 0 ? 1 : 0))});
  PutShort(out, delayCs);
  out.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
  out.push_back(0);
}

}  // namespace

void AppendGifHead(int width, int height, const GifPalette* global, std::vector<uint8_t>& out) {
  out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
  PutShort(out, width);
  PutShort(out, height);
  constexpr uint8_t EightBitColour = 7 << 4;
  out.push_back(global != nullptr ? static_cast<uint8_t>(0x80 | EightBitColour | (TableBitsOf(*global) - 1))
                                  : EightBitColour);
  out.push_back(0);  // background index
  out.push_back(0);  // square pixels
  if (global != nullptr) PutTable(out, *global);
  static const char Loop[] = "NETSCAPE2.0";
  out.insert(out.end(), {0x21, 0xff, 11});
  out.insert(out.end(), Loop, Loop + 11);
  out.insert(out.end(), {3, 1, 0, 0, 0});  // repeat 0: forever
}

void AppendGifTrailer(std::vector<uint8_t>& out) { out.push_back(0x3b); }

void AppendGifImage(int width, int height, const GifFrame& frame, const GifFrame* before, bool localPalette,
                    int delayCs, std::vector<uint8_t>& out) {
  const GifPalette& palette = *frame.palette;
  const int bits = TableBitsOf(palette);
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
        if (now[keyed[i]] != then[row[x]]) continue;
        keyed[i] = static_cast<uint8_t>(transparent);
        ++unchanged;
      }
    }
  }
  const int codeSize = std::max(2, bits);
  std::vector<uint8_t> data;
  bool useKeyed = false;
  if (!keyed.empty()) {
    AppendLzwImageData(keyed.data(), keyed.size(), codeSize, data);
    useKeyed = true;
  }
  // With a third of the rectangle unchanged the runs of the transparent index always coded
  // smaller in trials (by 1.1 to 16 times); below that both are tried.
  if (unchanged * 3 < plain.size()) {
    std::vector<uint8_t> plainData;
    AppendLzwImageData(plain.data(), plain.size(), codeSize, plainData);
    if (!useKeyed || plainData.size() <= data.size()) {
      data.swap(plainData);
      useKeyed = false;
    }
  }
  PutControl(out, delayCs, useKeyed ? transparent : -1);
  out.push_back(0x2c);
  for (int v : {r.left, r.top, r.width, r.height}) PutShort(out, v);
  out.push_back(localPalette ? static_cast<uint8_t>(0x80 | (bits - 1)) : 0);
  if (localPalette) PutTable(out, palette);
  out.insert(out.end(), data.begin(), data.end());
}
