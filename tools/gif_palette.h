// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours of a GIF: what the frames hold, counted, and the palette made from that count.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Up to 256 colours, red, green, blue each.
struct GifPalette {
  int count = 0;
  std::array<uint8_t, 256 * 3> rgb{};
};

// Colours counted in boxes of 2^(8 - bits) levels a channel; each box remembers the mean of
// what fell into it, so the palette is made from exact colours, not from the boxes' corners.
class ColourHistogram {
 public:
  explicit ColourHistogram(int bitsPerChannel);
  // Pixels red, green, blue.
  void AddRgb(const uint8_t* pixels, size_t count);
  // At most maxColours (1 ... 256); false when the quantizer fails (or nothing was added).
  // speed is the quantizer's, 1 (slow, best) to 10.
  bool MakePalette(int maxColours, int speed, GifPalette& palette) const;

 private:
  struct Box {
    uint32_t count = 0;
    uint64_t red = 0, green = 0, blue = 0;
  };
  void Add(int red, int green, int blue) {
    Box& box = boxes_[static_cast<size_t>(red >> shift_) << (2 * bits_) |
                      static_cast<size_t>(green >> shift_) << bits_ | static_cast<size_t>(blue >> shift_)];
    ++box.count;
    box.red += static_cast<uint64_t>(red);
    box.green += static_cast<uint64_t>(green);
    box.blue += static_cast<uint64_t>(blue);
  }

  int bits_;
  int shift_;
  std::vector<Box> boxes_;
};
