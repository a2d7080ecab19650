// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_spread.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Chooses and lays out positions on a picture: an even choice from scored positions, a grid, a
// ring along the border, a ring around a face and a thinning by distance. The functions keep no
// state between calls, and most of them rest on ClearOf, for which a distance equal to the
// clearance is enough and an empty set is always clear. Those that choose return indices, so that
// a caller can look up what belongs to a position; those that lay out return new positions.
bool ClearOf(Vec2 p, const std::vector<Vec2>& taken, double clearance) {
  return std::none_of(taken.begin(), taken.end(), [&](Vec2 t) { return Distance(p, t) < clearance; });
}

}  // namespace

// Takes the cheapest positions first, at most one for each cell, so the result can be shorter than
// limit. cost needs an entry for every position.
std::vector<size_t> SpreadEvenly(const std::vector<Vec2>& positions, const std::vector<double>& cost, int width,
                                 int height, size_t limit) {
  if (limit == 0 || positions.empty() || width <= 0 || height <= 0) return {};
  // The side of a square cell such that limit cells cover the picture: 400 x 300 with a limit of
  // 12 gives 100, hence 4 columns and 3 rows.
  const double cell = std::sqrt(static_cast<double>(width) * height / static_cast<double>(limit));
  const int columns = std::max(1, static_cast<int>(std::ceil(width / cell)));
  const int rows = std::max(1, static_cast<int>(std::ceil(height / cell)));
  std::vector<size_t> order(positions.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable, so that positions of equal cost keep their given order and the choice is repeatable.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cost[a] < cost[b]; });
  std::vector<bool> cellTaken(static_cast<size_t>(columns) * rows, false);
  std::vector<size_t> chosen;
  std::vector<Vec2> kept;
  for (size_t i : order) {
    // A position on or beyond the edge counts to the nearest cell; without the clamp it could
    // index outside cellTaken.
    const int cx = std::clamp(static_cast<int>(positions[i].x / cell), 0, columns - 1);
    const int cy = std::clamp(static_cast<int>(positions[i].y / cell), 0, rows - 1);
    const size_t c = static_cast<size_t>(cy) * columns + cx;
    // The cell alone would allow close pairs across its edge: with cells of 100, x = 99 and x =
    // 101 lie in different cells but only 2 apart, so the second is dropped.
    if (cellTaken[c] || !ClearOf(positions[i], kept, cell / 2)) continue;
    cellTaken[c] = true;
    chosen.push_back(i);
    kept.push_back(positions[i]);
    if (chosen.size() == limit) break;
  }
  return chosen;
}

std::vector<Vec2> GridFill(int width, int height, int columns, int rows, const std::vector<Vec2>& taken,
                           double clearance) {
  std::vector<Vec2> out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // The middle of each cell: 4 columns over a width of 400 give x = 50, 150, 250 and 350.
      const Vec2 p{(c + 0.5) * width / columns, (r + 0.5) * height / rows};
      if (ClearOf(p, taken, clearance)) out.push_back(p);
    }
  }
  return out;
}

std::vector<Vec2> BorderRing(int width, int height, int perSide, const std::vector<Vec2>& taken, double clearance) {
  std::vector<Vec2> out;
  if (perSide < 2) return out;
  const double right = width - 1, bottom = height - 1;
  for (int k = 0; k < perSide - 1; ++k) {  // each edge without its last corner, which the next begins
    // f runs from 0 to just short of 1, and each step places one point on each edge, going round
    // the picture. With perSide 3 it is 0 and 0.5: the four corners, then the four edge middles.
    const double f = static_cast<double>(k) / (perSide - 1);
    for (Vec2 p : {Vec2{f * right, 0}, Vec2{right, f * bottom}, Vec2{right - f * right, bottom},
                   Vec2{0, bottom - f * bottom}}) {
      // The ring is also tested against itself, which keeps its points apart on a small picture.
      if (ClearOf(p, taken, clearance) && ClearOf(p, out, clearance)) out.push_back(p);
    }
  }
  return out;
}

std::vector<Vec2> OutlineRing(const std::vector<Vec2>& jaw, Vec2 centre, double margin) {
  std::vector<Vec2> out;
  if (jaw.size() < 2) return out;
  const double size = Distance(jaw.front(), jaw.back());
  auto pushed = [&](Vec2 p) {
    const double d = Distance(p, centre);
    if (d <= 0) return p;
    // Moves the point outward by margin x size whatever its distance: with d = 50, size 100 and
    // margin 0.2 the factor is 70 / 50 = 1.4. A point on the centre has no direction and stays.
    const double f = (d + margin * size) / d;
    return Vec2{centre.x + (p.x - centre.x) * f, centre.y + (p.y - centre.y) * f};
  };
  for (size_t i = 0; i < jaw.size(); i += 2) out.push_back(pushed(jaw[i]));
  // Over the forehead: the jaw's ends mirrored through the centre's level, in an arc.
  const Vec2 left = jaw.front(), right = jaw.back();
  const Vec2 mid{(left.x + right.x) / 2, (left.y + right.y) / 2};
  const double rx = size / 2 * (1 + margin);
  const double ry = std::max(Distance(mid, centre) + size * 0.6, size * 0.5) * (1 + margin);
  const double tilt = std::atan2(right.y - left.y, right.x - left.x);
  // Five angles from 30 to 150 degrees; 0 and 180 are left out because the jaw's ends already lie
  // on those sides. Rows count from the top, so the negative uy points up, and the turn by tilt
  // makes the arc follow a leaning head.
  for (int k = 1; k <= 5; ++k) {
    const double a = 3.14159265358979323846 * k / 6;
    const double ux = -std::cos(a) * rx, uy = -std::sin(a) * ry;
    out.push_back({mid.x + ux * std::cos(tilt) - uy * std::sin(tilt), mid.y + ux * std::sin(tilt) + uy * std::cos(tilt)});
  }
  return out;
}

// Earlier positions win, so the caller's order is the order of importance. Dropped ones block
// nothing: with spacing 10, x = 0, 6, 12 keeps 0 and 12.
std::vector<size_t> ThinOut(const std::vector<Vec2>& positions, double spacing, size_t limit) {
  std::vector<size_t> out;
  std::vector<Vec2> kept;
  for (size_t i = 0; i < positions.size() && out.size() < limit; ++i) {
    if (!ClearOf(positions[i], kept, spacing)) continue;
    out.push_back(i);
    kept.push_back(positions[i]);
  }
  return out;
}
