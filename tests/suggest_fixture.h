// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The suggestion tests' pictures as files: 24-bit bitmaps as the sample pictures are (54-byte
// header, rows from the bottom), read into and written from the finders' Picture.
#include <filesystem>

#include "render_fixture.h"
#include "tools/suggest_picture.h"

namespace suggest_test {

inline Picture ReadBmpPicture(const std::filesystem::path& path) {
  using namespace render_test;
  const Bytes b = ReadFile(path);
  Picture p;
  // A file too short for the header gives the Picture as constructed, with no pixels read.
  if (b.size() < 54) return p;
  p.width = static_cast<int>(GetLe(b, 18, 4));
  p.height = static_cast<int>(GetLe(b, 22, 4));
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives a
  // stride of 16.
  const size_t offset = GetLe(b, 10, 4), stride = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t{3};
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Rows are turned over here: with a height of 4, y = 0 reads the file's row 3.
      const size_t from = offset + (p.height - 1 - y) * stride + x * 3;
      uint8_t* to = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      // The file holds blue, green, red; the Picture wants red first.
      to[0] = b[from + 2];
      to[1] = b[from + 1];
      to[2] = b[from];
    }
  }
  return p;
}

inline void WriteBmpPicture(const std::filesystem::path& path, const Picture& p) {
  using namespace render_test;
  Bytes b = {'B', 'M'};
  const uint32_t stride = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
  // The fields must follow in exactly this order and size: 2 + 12 + 12 + 4 + 24 bytes make the 54
  // given as the pixel offset.
  PutLe(b, 54 + stride * p.height, 4);
  PutLe(b, 0, 4);
  PutLe(b, 54, 4);
  for (uint32_t v : {40u, static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height)}) PutLe(b, v, 4);
  PutLe(b, 1, 2);
  PutLe(b, 24, 2);
  // Of these six only the second, the size of the padded pixel data, is not zero; the leading zero
  // means uncompressed.
  for (int i = 0; i < 6; ++i) PutLe(b, i == 1 ? stride * p.height : 0, 4);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      b.insert(b.end(), {c[2], c[1], c[0]});
    }
    // Zero bytes fill the row up to the stride, one for a width of 5, none for 4.
    b.resize(b.size() + (stride - static_cast<uint32_t>(p.width) * 3), 0);
  }
  WriteFile(path, b);
}

}  // namespace suggest_test
