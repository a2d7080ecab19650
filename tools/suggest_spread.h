// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where points go on a picture: found positions thinned to an even spread, and the grid and
// border positions that fill the room between them.
#include <cstddef>
#include <vector>

#include "tools/suggest_plane.h"

// Indices of at most limit positions, spread over a width x height picture: the picture is cut
// into about limit cells, each keeps its best position (lowest cost), and none lies closer
// than half a cell to another. Best first.
std::vector<size_t> SpreadEvenly(const std::vector<Vec2>& positions, const std::vector<double>& cost, int width,
                                 int height, size_t limit);
// The centres of a columns x rows grid over the picture that lie at least clearance away
// from every taken position.
std::vector<Vec2> GridFill(int width, int height, int columns, int rows, const std::vector<Vec2>& taken,
                           double clearance);
// perSide positions along each edge of the picture, corners included, clear of the taken ones.
std::vector<Vec2> BorderRing(int width, int height, int perSide, const std::vector<Vec2>& taken, double clearance);
// A ring around a face outline (its jaw line from ear to ear): the jaw pushed outward from the
// face's centre by margin times its size, closed over the forehead.
std::vector<Vec2> OutlineRing(const std::vector<Vec2>& jaw, Vec2 centre, double margin);
// Keeps at most limit of the positions, the first ones first, dropping those that would lie
// closer than spacing to one kept before them.
std::vector<size_t> ThinOut(const std::vector<Vec2>& positions, double spacing, size_t limit);
