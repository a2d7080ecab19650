// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/pixel_rules.h"

#include <cmath>
#include <numbers>

#include "files/frame_store.h"
#include "morph/real48.h"
#ifdef __EMSCRIPTEN__
#include "morph/falloff_table.h"
#endif

namespace {

Real EndDistance(int32_t x, int32_t y, int32_t ex, int32_t ey) {
  // Coordinates from a file reach a word's limits, so the squares need 64 bits.
  const int64_t dx = int64_t{x} - ex;
  const int64_t dy = int64_t{y} - ey;
  return std::sqrt(static_cast<Real>(dy * dy + dx * dx));
}

void Sample(uint32_t imageOffset, int32_t x, int32_t y, uint8_t& red, uint8_t& green,
            uint8_t& blue) {
  if (x < 1) x = 1;
  if (x > App.imageWidth) x = App.imageWidth;
  if (y < 1) y = 1;
  if (y > App.imageHeight) y = App.imageHeight;
  const int64_t offset =
      imageOffset + ((int64_t{y} - 1) * App.imageWidth + (int64_t{x} - 1)) * 3;
  uint8_t pixel[4] = {0, 0, 0, 0};
  if (offset >= 0 && offset <= UINT32_MAX) {
    // The fourth byte belongs to the next pixel; at the very end of the block only three
    // are there.
    if (!XmsRead(4, static_cast<uint32_t>(offset), pixel))
      XmsRead(3, static_cast<uint32_t>(offset), pixel);
  }
  blue = pixel[0];
  green = pixel[1];
  red = pixel[2];
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The x87's cos is not wasm's: the table the native build computes is taken as it is.
void FillFalloffTable() {
  for (int i = 0; i <= 200; ++i) App.falloff[i] = FalloffTableNative[i];
}
#else
void FillFalloffTable() {
  for (int i = 0; i <= 200; ++i)
    App.falloff[i] = StoreReal(std::cos(i * std::numbers::pi_v<Real> / 400));
}
#endif

Real SegmentDistance(const ControlPoint& p, const PointGeometry& g, int32_t x, int32_t y) {
  const Real k = StoreReal(y - g.normalSlope * x);
  const Real fx = StoreReal((k - g.intercept) / g.slopeDiff);
  const bool startIsLeft = g.leftEnd == 1;
  if (g.minX >= fx) {
    return startIsLeft ? StoreReal(EndDistance(x, y, p.startX, p.startY))
                       : StoreReal(EndDistance(x, y, g.endX, g.endY));
  }
  if (g.maxX <= fx) {
    return startIsLeft ? StoreReal(EndDistance(x, y, g.endX, g.endY))
                       : StoreReal(EndDistance(x, y, p.startX, p.startY));
  }
  const Real fy = StoreReal(g.slope * fx + g.intercept);
  return StoreReal(std::sqrt((x - fx) * (x - fx) + (y - fy) * (y - fy)));
}

Real PointDistance(int point, int32_t x, int32_t y) {
  return SegmentDistance(App.points[point], App.geometry[point], x, y);
}

Real PointWeight(Real distance, int16_t radius) {
  if (!(radius > distance)) return 0.0L;
  int64_t n = TruncInt(distance / radius * 200);
  // d < radius keeps n within 0 ... 199; the guard only keeps the table index sound.
  if (n < 0) n = 0;
  if (n > 199) n = 199;
  return App.falloff[static_cast<size_t>(n) + 1];
}

void SampleStart(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue) {
  Sample(0, x, y, red, green, blue);
}

void SampleEnd(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue) {
  Sample(static_cast<uint32_t>(App.frameBase / 2), x, y, red, green, blue);
}
