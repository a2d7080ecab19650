// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/pixel_rules.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "morph/engine_test.h"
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

// The end moves one pixel right (down) where it meets the start. The table holds words: at
// 32767 the nudged end is used in full but not stored, so the table keeps the coincident ends
// and every computation nudges them the same way again.
int32_t NudgedEnd(int16_t start, int16_t& end) {
  if (start != end) return end;
  const int32_t nudged = int32_t{end} + 1;
  if (nudged <= INT16_MAX) end = static_cast<int16_t>(nudged);
  return nudged;
}

}  // namespace

void PreparePointGeometry(ControlPoint& p, PointGeometry& g) {
  g.endX = NudgedEnd(p.startX, p.endX);
  g.endY = NudgedEnd(p.startY, p.endY);
  const int32_t endX = g.endX;
  const int32_t endY = g.endY;

  if (p.startY < endY) {
    g.minY = p.startY;
    g.maxY = endY;
  } else {
    g.minY = endY;
    g.maxY = p.startY;
  }
  if (p.startX < endX) {
    g.minX = p.startX;
    g.maxX = endX;
    g.leftEnd = 1;
  } else {
    g.minX = endX;
    g.maxX = p.startX;
    g.leftEnd = 2;
  }
  // 32 bits hold every box a word-sized coordinate and radius can make.
  g.boxLeft = g.minX - p.radius;
  g.boxTop = g.minY - p.radius;
  g.boxRight = g.maxX + p.radius;
  g.boxBottom = g.maxY + p.radius;

  const int32_t dy = endY - p.startY;
  const int32_t dx = endX - p.startX;
  g.slope = StoreReal(static_cast<Real>(dy) / static_cast<Real>(dx));
  g.intercept = StoreReal(p.startY - g.slope * p.startX);
  g.normalSlope = StoreReal(-1.0L / g.slope);
  g.slopeDiff = StoreReal(g.slope - g.normalSlope);
}

#ifdef __EMSCRIPTEN__
// The x87's cos is not wasm's: the table the native build computes is taken as it is.
void FillFalloff(FalloffTable& falloff) {
  for (int i = 0; i <= 200; ++i) falloff[static_cast<size_t>(i)] = FalloffTableNative[static_cast<size_t>(i)];
}
#else
void FillFalloff(FalloffTable& falloff) {
  for (int i = 0; i <= 200; ++i)
    falloff[static_cast<size_t>(i)] = StoreReal(std::cos(i * std::numbers::pi_v<Real> / 400));
}
#endif

Real SegmentDistance(const ControlPoint& p, const PointGeometry& g, int32_t x, int32_t y) {
  // The normal through (x, y) is Y = normalSlope * X + k, and fx is where it meets the segment's
  // line. With slope 1, intercept 0, normalSlope -1 and slopeDiff 2, point (4, 0) gives k = 4 and
  // fx = 2.
  const Real k = StoreReal(y - g.normalSlope * x);
  const Real fx = StoreReal((k - g.intercept) / g.slopeDiff);
  const bool startIsLeft = g.leftEnd == 1;
  // When the foot falls at or beyond an end, that end is the nearest point; leftEnd tells which
  // one lies at minX.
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

Real PointWeight(Real distance, int16_t radius, const Real* falloff) {
  if (!(radius > distance)) return 0.0L;
  int64_t n = TruncInt(distance / radius * 200);
  // d < radius keeps n within 0 ... 199; the guard only keeps the table index sound.
  if (n < 0) n = 0;
  if (n > 199) n = 199;
  return falloff[n + 1];
}
