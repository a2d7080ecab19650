// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the morph engine's tests: one frame store per test binary, a source pair of
// patterned pictures put straight into it, a true-colour screen, and points made simply.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "morph/morph_input.h"
#include "morph/pixel_rules.h"
#include "morph/program_input.h"
#include "morph/synthesis.h"
#include "platform/screen/graphics_kit.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"

namespace morph_test {

constexpr uint32_t StoreKb = 160 * 1024;

// The store emulates one reservation per process, so the first test to need it makes it.
inline void ReserveStoreOnce() {
  static const bool reserved = [] {
    HostSettings settings = Settings();
    settings.xmsKb = StoreKb;
    OverrideSettings(settings);
    return XmsReserve(StoreKb);
  }();
  ASSERT_TRUE(reserved);
  App.xmsKb = static_cast<int32_t>(StoreKb);
}

// Pixel (x, y) of image n, counted from 0: every pixel differs from its neighbours, so a
// displaced sample shows up in the colour.
inline void PatternPixel(int n, int x, int y, uint8_t& blue, uint8_t& green, uint8_t& red) {
  blue = static_cast<uint8_t>(x * 7 + y * 3 + n * 50);
  green = static_cast<uint8_t>(x * 3 + y * 11 + n * 90);
  red = static_cast<uint8_t>((x ^ y) * 5 + n * 17);
}

// Puts a w x h pair into the store as the loader would and sets the sizes for displayScale.
inline void LoadPatternPair(int width, int height, uint8_t displayScale = 1) {
  ReserveStoreOnce();
  App.imageWidth = width;
  App.imageHeight = height;
  App.frameBase = width * height * 6;
  App.displayScale = displayScale;
  const int s = displayScale <= 1 ? 1 : displayScale;
  App.frameWidth = width / s;
  App.frameHeight = height / s;
  App.images[1].bmp.Height = static_cast<uint16_t>(height);
  App.images[1].bmp.Width = static_cast<uint16_t>(width);
  App.images[1].fileName = "START.BMP";
  App.images[2].fileName = "END.BMP";
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int n = 1; n <= 2; ++n) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        PatternPixel(n, x, y, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
      XmsWrite(static_cast<uint32_t>(row.size()), row.data(),
               static_cast<uint32_t>((n - 1) * width * height * 3 + y * width * 3));
    }
  }
}

inline void OpenScreen(int width = 640, int height = 480) {
  App.screenWidth = static_cast<uint16_t>(width);
  App.screenHeight = static_cast<uint16_t>(height);
  ResetTrueColorSurface(width, height);
  Screen().mode = ScreenMode::TrueColor;
  XorOff();
}

inline ControlPoint MakePoint(int sx, int sy, int ex, int ey, int radius, float st = 0.0f,
                              float et = 1.0f) {
  ControlPoint p;
  p.startX = static_cast<int16_t>(sx);
  p.startY = static_cast<int16_t>(sy);
  p.endX = static_cast<int16_t>(ex);
  p.endY = static_cast<int16_t>(ey);
  p.radius = static_cast<int16_t>(radius);
  p.startTransl = st;
  p.endTransl = et;
  return p;
}

inline void SetPoints(const std::vector<ControlPoint>& points) {
  App.pointCount = static_cast<uint16_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) App.points[i + 1] = points[i];
}

// Frame k (from 1) of the store, as its rows lie there.
inline std::vector<uint8_t> StoredFrame(int k) {
  std::vector<uint8_t> bytes(static_cast<size_t>(App.frameWidth) * App.frameHeight * 4);
  XmsRead(static_cast<uint32_t>(bytes.size()),
          static_cast<uint32_t>(App.frameBase + (k - 1) * App.frameBytes), bytes.data());
  return bytes;
}

inline void ClearFrames(int count) {
  const std::vector<uint8_t> marker(static_cast<size_t>(App.frameWidth) * App.frameHeight * 4, 0xAB);
  for (int k = 1; k <= count; ++k)
    XmsWrite(static_cast<uint32_t>(marker.size()), marker.data(),
             static_cast<uint32_t>(App.frameBase + (k - 1) * App.frameBytes));
}

// The engine's record built directly, without program state: the pattern pair in memory of its
// own, the points with their geometry and a falloff table. Holds what the record points at,
// so it stays where it was made.
struct PatternRecord {
  std::vector<uint8_t> start, end;
  std::vector<ControlPoint> points;  // [0] unused
  std::vector<PointGeometry> geometry;
  FalloffTable falloff{};
  MorphInput in;

  PatternRecord(int width, int height, const std::vector<ControlPoint>& pointList, int frameCount) {
    for (int n = 1; n <= 2; ++n) {
      std::vector<uint8_t>& image = n == 1 ? start : end;
      image.resize(static_cast<size_t>(width) * height * 3);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          uint8_t* pixel = &image[(static_cast<size_t>(y) * width + x) * 3];
          PatternPixel(n, x, y, pixel[0], pixel[1], pixel[2]);
        }
      }
    }
    points.assign(1, ControlPoint{});
    points.insert(points.end(), pointList.begin(), pointList.end());
    geometry.resize(points.size());
    for (size_t i = 1; i < points.size(); ++i) PreparePointGeometry(points[i], geometry[i]);
    FillFalloff(falloff);
    const size_t stride = static_cast<size_t>(width) * 3;
    in.start = ImageView{start.data(), stride, width, height};
    in.end = ImageView{end.data(), stride, width, height};
    in.points = points.data();
    in.geometry = geometry.data();
    in.pointCount = static_cast<int>(pointList.size());
    in.falloff = falloff.data();
    in.frameWidth = width;
    in.frameHeight = height;
    in.frameCount = frameCount;
  }
  PatternRecord(const PatternRecord&) = delete;
  PatternRecord& operator=(const PatternRecord&) = delete;
};

// A fresh program state with the falloff table filled, as start-up leaves it.
inline void ResetApp() {
  App = AppState();
  FillFalloffTable();
}

}  // namespace morph_test
