// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Positions on a picture and maps between the start and the end picture: affine or thin-plate.
#include <vector>

struct Vec2 {
  double x = 0;
  double y = 0;
};

double Distance(Vec2 a, Vec2 b);

// A map of the plane fitted to pairs of positions. An affine map takes three pairs or more
// (least squares); a thin-plate spline bends through every pair on top of its affine part.
struct PlaneMap {
  double affine[6] = {1, 0, 0, 0, 1, 0};  // x' = a0 x + a1 y + a2, y' = a3 x + a4 y + a5
  std::vector<Vec2> centres;              // the thin-plate part; empty for an affine map
  std::vector<Vec2> weights;
  double kernelScale = 1;  // pixels per unit of the kernel's distances
};

// False when the positions lie on one line (or are fewer than three): no affine map is defined.
bool FitAffine(const std::vector<Vec2>& from, const std::vector<Vec2>& to, PlaneMap& map);
// smoothing 0 passes through every pair; larger values (in squared pixels) bend less.
// False as for FitAffine, or when two positions coincide while smoothing is 0.
bool FitThinPlate(const std::vector<Vec2>& from, const std::vector<Vec2>& to, double smoothing, PlaneMap& map);
Vec2 ApplyMap(const PlaneMap& map, Vec2 p);
