// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks share: the sample pair at 640 x 480, the point sets, a frame store.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "morph/program_input.h"
#include "platform/settings.h"

namespace bench {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Picture {
  int width = 0;
  int height = 0;
  Bytes rows;  // top row first, blue, green, red
};

inline Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Le(const Bytes& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint32_t{b[at + i]} << (8 * i);
  return v;
}

// A 24-bit bitmap of the repository's samples, each pixel doubled when twice is set.
inline Picture LoadSample(const char* name, bool twice) {
  const Bytes b = ReadFile(fs::path(QV_SOURCE_DIR) / "assets" / name);
  Picture small;
  small.width = static_cast<int>(Le(b, 18, 4));
  small.height = static_cast<int>(Le(b, 22, 4));
  const size_t offset = Le(b, 10, 4);
  const size_t stride = (static_cast<size_t>(small.width) * 3 + 3) & ~size_t{3};
  for (int y = 0; y < small.height; ++y) {
    const uint8_t* row = b.data() + offset + stride * static_cast<size_t>(small.height - 1 - y);
    small.rows.insert(small.rows.end(), row, row + small.width * 3);
  }
  if (!twice) return small;
  Picture big;
  big.width = small.width * 2;
  big.height = small.height * 2;
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) {
      const uint8_t* p = small.rows.data() + (static_cast<size_t>(y / 2) * small.width + x / 2) * 3;
      big.rows.insert(big.rows.end(), p, p + 3);
    }
  return big;
}

inline void WriteBmp(const fs::path& path, const Picture& picture) {
  Bytes b = {'B', 'M'};
  auto put = [&](uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t bytes = static_cast<uint32_t>(picture.rows.size());
  put(54 + bytes, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(picture.width), 4);
  put(static_cast<uint32_t>(picture.height), 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(i == 1 ? bytes : 0, 4);
  for (int y = picture.height - 1; y >= 0; --y) {
    const auto* row = picture.rows.data() + static_cast<size_t>(y) * picture.width * 3;
    b.insert(b.end(), row, row + picture.width * 3);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

// count points spread over the image, pulled up to 40 pixels, radius from radiusLow to radiusHigh.
inline std::vector<ControlPoint> SpreadPoints(int count, int width, int height, int radiusLow,
                                              int radiusHigh) {
  std::mt19937 random(static_cast<unsigned>(count * 7919 + radiusLow));
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i) {
    ControlPoint p;
    p.startX = static_cast<int16_t>(random() % width);
    p.startY = static_cast<int16_t>(random() % height);
    p.endX = static_cast<int16_t>(p.startX + static_cast<int>(random() % 81) - 40);
    p.endY = static_cast<int16_t>(p.startY + static_cast<int>(random() % 81) - 40);
    p.radius = static_cast<int16_t>(radiusLow + static_cast<int>(random() % (radiusHigh - radiusLow + 1)));
    points.push_back(p);
  }
  return points;
}

// The project file of the pair START.BMP / END.BMP beside it, with these points.
inline void WriteProject(const fs::path& path, const std::vector<ControlPoint>& points, int frames) {
  Bytes b = {'Q', 'u', 'i', 'n', 't', 'a', 'v', 'e', 'l', 'o', 'r', 'n', 1};
  for (const char* name : {"START.BMP", "END.BMP"}) {
    b.push_back(static_cast<uint8_t>(std::string(name).size()));
    b.insert(b.end(), name, name + std::string(name).size());
  }
  auto word = [&](uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  word(static_cast<uint32_t>(points.size()));
  for (const ControlPoint& p : points) {
    for (int16_t v : {p.startX, p.startY, p.endX, p.endY}) word(static_cast<uint16_t>(v));
    word(0);
    word(10000);
    word(static_cast<uint16_t>(p.radius));
  }
  for (uint32_t v : {static_cast<uint32_t>(frames), 1u, 2500u, 7500u}) word(v);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

// A new folder in the temporary folder, named `prefix` and five digits (8 characters, so that
// the program's file selector takes its DOS path as it is), holding the sample pair doubled to
// 640 x 480 as START.BMP and END.BMP; `start` gets the start picture.
inline fs::path SamplePairFolder(const char* prefix, Picture& start) {
  const fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(10000 + std::random_device{}() % 90000));
  fs::create_directories(folder);
  start = LoadSample("FACE.BMP", true);
  WriteBmp(folder / "START.BMP", start);
  WriteBmp(folder / "END.BMP", LoadSample("CAT.BMP", true));
  return folder;
}

inline fs::path TempFolder(const std::string& what) {
  fs::path p = fs::temp_directory_path() / ("qvbench-" + what + "-" + std::to_string(std::random_device{}()));
  fs::create_directories(p);
  return p;
}

// One frame store per process, and the pair in it as the loader would put it.
inline void LoadPairIntoStore(const Picture& start, const Picture& end) {
  static const bool reserved = [] {
    HostSettings settings = Settings();
    settings.xmsKb = 160 * 1024;
    OverrideSettings(settings);
    return XmsReserve(settings.xmsKb);
  }();
  if (!reserved) std::abort();
  App = AppState();
  FillFalloffTable();
  App.xmsKb = 160 * 1024;
  App.imageWidth = App.frameWidth = start.width;
  App.imageHeight = App.frameHeight = start.height;
  App.images[1].bmp.Height = static_cast<uint16_t>(start.height);
  const uint32_t bytes = static_cast<uint32_t>(start.rows.size());
  XmsWrite(bytes, start.rows.data(), 0);
  XmsWrite(bytes, end.rows.data(), bytes);
  App.frameBase = static_cast<int32_t>(2 * bytes);
}

}  // namespace bench
