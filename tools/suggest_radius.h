// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The radius rule: each point reaches as far as its neighbours are, so that zones overlap
// without tearing at their edges and without blurring the whole picture.
#include <vector>

#include "tools/suggest_plane.h"

inline constexpr double RadiusPerNeighbourDistance = 2.5;
inline constexpr int SmallestRadius = 20;
inline constexpr int LargestRadius = 80;

// For each position: 2.5 x the distance to its third-nearest neighbour among all positions
// (the farthest one when there are fewer), rounded and held within 20 ... 80.
std::vector<int> NeighbourRadii(const std::vector<Vec2>& positions);
