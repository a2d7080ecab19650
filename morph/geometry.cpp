#include "morph/geometry.h"

#include <cstdint>

#include "app/app_state.h"
#include "morph/real48.h"

namespace {

// The end moves one pixel right (down); at the very edge of a word it moves the other way,
// so that the coordinate cannot wrap.
int16_t NudgedEnd(int16_t end) {
  return end == INT16_MAX ? static_cast<int16_t>(end - 1) : static_cast<int16_t>(end + 1);
}

void PreparePoint(ControlPoint& p, PointGeometry& g) {
  if (p.startX == p.endX) p.endX = NudgedEnd(p.endX);
  if (p.startY == p.endY) p.endY = NudgedEnd(p.endY);

  if (p.startY < p.endY) {
    g.minY = p.startY;
    g.maxY = p.endY;
  } else {
    g.minY = p.endY;
    g.maxY = p.startY;
  }
  if (p.startX < p.endX) {
    g.minX = p.startX;
    g.maxX = p.endX;
    g.leftEnd = 1;
  } else {
    g.minX = p.endX;
    g.maxX = p.startX;
    g.leftEnd = 2;
  }
  // 32 bits hold every box a word-sized coordinate and radius can make.
  g.boxLeft = g.minX - p.radius;
  g.boxTop = g.minY - p.radius;
  g.boxRight = g.maxX + p.radius;
  g.boxBottom = g.maxY + p.radius;

  const int32_t dy = int32_t{p.endY} - p.startY;
  const int32_t dx = int32_t{p.endX} - p.startX;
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
