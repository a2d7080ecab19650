// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/geometry.h"

#include <cstdint>

#include "app/app_state.h"
#include "morph/real48.h"

namespace {

// The end moves one pixel right (down) where it meets the start. The table holds words: at
// 32767 the nudged end is used in full but not stored, so the table keeps the coincident ends
// and every computation nudges them the same way again.
int32_t NudgedEnd(int16_t start, int16_t& end) {
  if (start != end) return end;
  const int32_t nudged = int32_t{end} + 1;
  if (nudged <= INT16_MAX) end = static_cast<int16_t>(nudged);
  return nudged;
}

void PreparePoint(ControlPoint& p, PointGeometry& g) {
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

}  // namespace

void PrepareGeometry() {
  const int count = App.pointCount > MaxPoints ? MaxPoints : App.pointCount;
  for (int i = 1; i <= count; ++i) PreparePoint(App.points[i], App.geometry[i]);
}
