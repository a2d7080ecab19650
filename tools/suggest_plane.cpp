// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_plane.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Solves the n x n system a x = b in place by elimination with partial pivoting; false when
// it is singular (to the precision the fits need).
bool Solve(std::vector<double>& a, std::vector<double>& b, size_t n, size_t columns) {
  // Both arrays are row by row, and b holds several right-hand sides next to each other, so one
  // elimination solves for x' and y' together. On success b holds the solutions; a is used up
  // either way.
  for (size_t k = 0; k < n; ++k) {
    size_t pivot = k;
    // The row swap is needed for more than precision: without smoothing the thin-plate matrix has
    // zeros all along its diagonal, and the first division would be by zero.
    for (size_t r = k + 1; r < n; ++r)
      if (std::fabs(a[r * n + k]) > std::fabs(a[pivot * n + k])) pivot = r;
    // The bound is absolute, which suits the callers because they pass coordinates scaled to about
    // 1. Raw pixel values would need another bound.
    if (std::fabs(a[pivot * n + k]) < 1e-9) return false;
    if (pivot != k) {
      for (size_t c = 0; c < n; ++c) std::swap(a[k * n + c], a[pivot * n + c]);
      for (size_t c = 0; c < columns; ++c) std::swap(b[k * columns + c], b[pivot * columns + c]);
    }
    for (size_t r = k + 1; r < n; ++r) {
      const double f = a[r * n + k] / a[k * n + k];
      if (f == 0) continue;
      for (size_t c = k; c < n; ++c) a[r * n + c] -= f * a[k * n + c];
      for (size_t c = 0; c < columns; ++c) b[r * columns + c] -= f * b[k * columns + c];
    }
  }
  // Solves from the last row up, so the rows below k already hold final values when they are used.
  // The test k-- > 0 lets an unsigned counter end after row 0.
  for (size_t k = n; k-- > 0;) {
    for (size_t c = 0; c < columns; ++c) {
      double v = b[k * columns + c];
      for (size_t j = k + 1; j < n; ++j) v -= a[k * n + j] * b[j * columns + c];
      b[k * columns + c] = v / a[k * n + k];
    }
  }
  return true;
}

// Working from the squared distance saves a root: for r = 2, 0.5 x 4 x log 4 = 2.77 = 4 x log 2.
// At zero the limit is 0, while the formula itself would give a NaN.
double Kernel(double r2) { return r2 <= 0 ? 0 : 0.5 * r2 * std::log(r2); }  // r^2 log r

// Coordinates relative to the positions' centre and spread, so that the systems stay well
// conditioned whatever the picture's size.
struct Frame {
  Vec2 centre;
  double scale = 1;
};

// Needs at least one position, which FitAffine's check of the count ensures for both fits. The
// scale is the mean distance from the centre; for the corners of a 10 x 10 square it is 7.07. When
// all positions coincide it becomes 1, so the division stays defined and Solve then reports the
// singular system.
Frame FrameOf(const std::vector<Vec2>& from) {
  Frame f;
  for (const Vec2& p : from) {
    f.centre.x += p.x;
    f.centre.y += p.y;
  }
  f.centre.x /= static_cast<double>(from.size());
  f.centre.y /= static_cast<double>(from.size());
  double spread = 0;
  for (const Vec2& p : from) spread += Distance(p, f.centre);
  spread /= static_cast<double>(from.size());
  f.scale = spread > 0 ? spread : 1;
  return f;
}

}  // namespace

double Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// x' and y' share one 3 x 3 matrix and differ only in the right-hand side. Positions on one line
// make that matrix singular. The caller's map is written only after Solve has succeeded.
bool FitAffine(const std::vector<Vec2>& from, const std::vector<Vec2>& to, PlaneMap& map) {
  if (from.size() < 3 || from.size() != to.size()) return false;
  const Frame f = FrameOf(from);
  std::vector<double> a(9, 0.0), b(6, 0.0);  // the normal equations, for x' and y' at once
  for (size_t i = 0; i < from.size(); ++i) {
    const double row[3] = {(from[i].x - f.centre.x) / f.scale, (from[i].y - f.centre.y) / f.scale, 1};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) a[r * 3 + c] += row[r] * row[c];
      b[r * 2] += row[r] * to[i].x;
      b[r * 2 + 1] += row[r] * to[i].y;
    }
  }
  if (!Solve(a, b, 3, 2)) return false;
  // Back from the normalised coordinates: u = (x - cx) / s.
  const double s = f.scale;
  map = PlaneMap{};
  // Even entries of b belong to x', odd ones to y', in the order u, v, constant. Putting u = (x -
  // cx) / s into b0 u + b2 v + b4 gives the slopes b0 / s and b2 / s and moves the centre's share
  // into the constant.
  map.affine[0] = b[0] / s;
  map.affine[1] = b[2] / s;
  map.affine[2] = b[4] - (b[0] * f.centre.x + b[2] * f.centre.y) / s;
  map.affine[3] = b[1] / s;
  map.affine[4] = b[3] / s;
  map.affine[5] = b[5] - (b[1] * f.centre.x + b[3] * f.centre.y) / s;
  return true;
}

bool FitThinPlate(const std::vector<Vec2>& from, const std::vector<Vec2>& to, double smoothing, PlaneMap& map) {
  PlaneMap affine;
  // Only the verdict of this fit is used: it refuses too few, unequal or collinear positions
  // before the larger system is built.
  if (!FitAffine(from, to, affine)) return false;
  const size_t n = from.size();
  const Frame f = FrameOf(from);
  // One weight for each pair, then three unknowns for the affine part.
  const size_t m = n + 3;
  std::vector<double> a(m * m, 0.0), b(m * 2, 0.0);
  std::vector<Vec2> u(n);
  for (size_t i = 0; i < n; ++i) u[i] = {(from[i].x - f.centre.x) / f.scale, (from[i].y - f.centre.y) / f.scale};
  // Smoothing comes in squared pixels but the kernel works on scaled distances: 400 at a scale of
  // 100 becomes 0.04.
  const double lambda = smoothing / (f.scale * f.scale);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      const double dx = u[i].x - u[j].x, dy = u[i].y - u[j].y;
      // Only the diagonal gets lambda, which lets the map miss its pairs a little. Without it, two
      // equal positions give two equal rows and Solve fails.
      a[i * m + j] = Kernel(dx * dx + dy * dy) + (i == j ? lambda : 0.0);
    }
    const double p[3] = {1, u[i].x, u[i].y};
    for (size_t c = 0; c < 3; ++c) {
      a[i * m + n + c] = p[c];
      // These last three rows keep a right-hand side of zero. They force the weights to sum to
      // zero, also when multiplied by u or by v, so the bending part cannot take over what belongs
      // to the affine part.
      a[(n + c) * m + i] = p[c];
    }
    b[i * 2] = to[i].x;
    b[i * 2 + 1] = to[i].y;
  }
  if (!Solve(a, b, m, 2)) return false;
  map = PlaneMap{};
  // The affine part, back from the normalised coordinates.
  const double s = f.scale;
  // The constant comes first here, then u and v, unlike in FitAffine where it comes last.
  const double c0x = b[n * 2], c1x = b[(n + 1) * 2], c2x = b[(n + 2) * 2];
  const double c0y = b[n * 2 + 1], c1y = b[(n + 1) * 2 + 1], c2y = b[(n + 2) * 2 + 1];
  map.affine[0] = c1x / s;
  map.affine[1] = c2x / s;
  map.affine[2] = c0x - (c1x * f.centre.x + c2x * f.centre.y) / s;
  map.affine[3] = c1y / s;
  map.affine[4] = c2y / s;
  map.affine[5] = c0y - (c1y * f.centre.x + c2y * f.centre.y) / s;
  // The centres stay in pixels. ApplyMap takes differences, in which the frame's centre cancels,
  // and divides by kernelScale, so that value must be the scale used in this fit.
  map.centres = from;
  map.weights.resize(n);
  for (size_t i = 0; i < n; ++i) map.weights[i] = {b[i * 2], b[i * 2 + 1]};
  map.kernelScale = f.scale;
  return true;
}

Vec2 ApplyMap(const PlaneMap& map, Vec2 p) {
  Vec2 out{map.affine[0] * p.x + map.affine[1] * p.y + map.affine[2],
           map.affine[3] * p.x + map.affine[4] * p.y + map.affine[5]};
  if (map.centres.empty()) return out;
  const double s = map.kernelScale;
  for (size_t i = 0; i < map.centres.size(); ++i) {
    const double dx = (p.x - map.centres[i].x) / s, dy = (p.y - map.centres[i].y) / s;
    const double k = Kernel(dx * dx + dy * dy);
    out.x += k * map.weights[i].x;
    out.y += k * map.weights[i].y;
  }
  return out;
}
