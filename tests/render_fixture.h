// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the tests of the command-line tools: files as bytes, patterned bitmaps written the
// plain way, and project files built field by field.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "morph_fixture.h"

namespace render_test {

namespace fs = std::filesystem;
using morph_test::MakePoint;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty result, the same as an empty file, because the
// iterators meet the end at once.
inline Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first: PutLe(b, 0x1234, 2) appends 34 12. Bits above the given size are dropped, and
// size may be at most 4, the width of the value.
inline void PutLe(Bytes& b, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reverses PutLe. The caller must make sure that at + size stays within b, as the indexing is
// unchecked.
inline uint32_t GetLe(const Bytes& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint32_t{b[at + i]} << (8 * i);
  return v;
}

// A bitmap of the pattern picture n, written the plain way: 40-byte header, bottom-up rows.
inline Bytes PatternBmp(int n, int width, int height, int bitCount = 24) {
  const int bytesPerPixel = bitCount / 8;
  // Rows are padded to a multiple of 4 bytes: a width of 5 at 24 bits has 15 bytes of pixels and a
  // stride of 16.
  const uint32_t stride = (static_cast<uint32_t>(width) * bytesPerPixel + 3) & ~3u;
  const uint32_t palette = bitCount == 8 ? 1024 : 0;
  Bytes b = {'B', 'M'};
  PutLe(b, 54 + palette + stride * height, 4);
  PutLe(b, 0, 4);
  PutLe(b, 54 + palette, 4);
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) PutLe(b, v, 4);
  PutLe(b, 1, 2);
  PutLe(b, static_cast<uint32_t>(bitCount), 2);
  // The last 24 bytes of the 40-byte header; of these six fields only the second, the size of the
  // pixel data, is filled.
  for (int i = 0; i < 6; ++i) PutLe(b, i == 1 ? stride * height : 0, 4);
  b.resize(b.size() + palette, 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      uint8_t blue, green, red;
      morph_test::PatternPixel(n, x, y, blue, green, red);
      if (bitCount == 8) {
        // At 8 bits the pattern's blue value serves as the palette index; green and red are
        // dropped.
        b.push_back(blue);
      } else {
        b.insert(b.end(), {blue, green, red});
      }
    }
    b.resize(b.size() + (stride - static_cast<uint32_t>(width) * bytesPerPixel), 0);
  }
  return b;
}

struct Project {
  std::string startName = "D:\\ELSEWHERE\\START.BMP";
  std::string endName = "end.bmp";
  std::vector<ControlPoint> points = {MakePoint(20, 20, 30, 26, 15), MakePoint(50, 30, 44, 22, 20, 0.2f, 0.9f),
                                      MakePoint(10, 35, 12, 30, 12)};
  int frameCount = 8;
  int displayScale = 1;
  int startBlend = 2500;  // in ten-thousandths, as the file keeps them
  int endBlend = 7500;
};

// The project file's bytes, field by field.
inline Bytes ProjectBytes(const Project& p) {
  Bytes b(std::begin("Quintavelorn"), std::end("Quintavelorn") - 1);
  b.push_back(1);
  for (const std::string* name : {&p.startName, &p.endName}) {
    // The length takes one byte, so a name may have at most 255 characters.
    b.push_back(static_cast<uint8_t>(name->size()));
    b.insert(b.end(), name->begin(), name->end());
  }
  PutLe(b, static_cast<uint32_t>(p.points.size()), 2);
  for (const ControlPoint& c : p.points) {
    for (int16_t v : {c.startX, c.startY, c.endX, c.endY}) PutLe(b, static_cast<uint16_t>(v), 2);
    // Adding a half before the cut rounds to the nearest ten-thousandth, so 0.9f goes out as 9000.
    // Times must not be negative.
    PutLe(b, static_cast<uint32_t>(c.startTransl * 10000 + 0.5f), 2);
    PutLe(b, static_cast<uint32_t>(c.endTransl * 10000 + 0.5f), 2);
    PutLe(b, static_cast<uint16_t>(c.radius), 2);
  }
  // Options go out unchecked as their low 16 bits, so values outside the usual ranges can be
  // written too.
  for (int v : {p.frameCount, p.displayScale, p.startBlend, p.endBlend}) PutLe(b, static_cast<uint32_t>(v), 2);
  return b;
}

}  // namespace render_test
