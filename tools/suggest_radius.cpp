// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_radius.h"

#include <algorithm>
#include <cmath>

// Turns the spacing of positions into a radius for each, measuring every position against all the
// others, so the work grows with the square of their number.
std::vector<int> NeighbourRadii(const std::vector<Vec2>& positions) {
  std::vector<int> radii(positions.size(), LargestRadius);
  std::vector<double> distances;
  for (size_t i = 0; i < positions.size(); ++i) {
    distances.clear();
    for (size_t j = 0; j < positions.size(); ++j)
      if (j != i) distances.push_back(Distance(positions[i], positions[j]));
    // A lone position has no neighbour and keeps the largest radius.
    if (distances.empty()) continue;
    // Index 2 is the third nearest, as the position itself was left out. A distance of 20 there
    // gives 2.5 x 20 = 50.
    const size_t k = std::min<size_t>(2, distances.size() - 1);
    std::nth_element(distances.begin(), distances.begin() + static_cast<long>(k), distances.end());
    const double r = std::round(RadiusPerNeighbourDistance * distances[k]);
    radii[i] = static_cast<int>(std::clamp(r, double{SmallestRadius}, double{LargestRadius}));
  }
  return radii;
}
