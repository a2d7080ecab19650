// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Found pairs and filling pairs made into control points for the project's table.
#include <cstddef>
#include <vector>

#include "app/app_state.h"
#include "tools/suggest_plane.h"

struct PairList {
  std::vector<Vec2> start;
  std::vector<Vec2> end;
};

// The control points to add to kept: primary pairs (found on the pictures) first, then fill
// pairs (the grid, the rings), at most limit in all. Positions are rounded to pixels; a pair
// with an end outside its width x height picture, or a start on a pixel another point starts
// on, is left out. When there is no room for all, the primary pairs keep their place and the
// fill pairs that stay are spread as far apart as they can be. Radii follow the neighbour rule
// among the kept and the new points; time windows are 0 ... 1.
std::vector<ControlPoint> ComposePoints(const std::vector<ControlPoint>& kept, const PairList& primary,
                                        const PairList& fill, int width, int height, size_t limit);
