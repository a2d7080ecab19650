// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/playback_order.h"

// Counts up, then down without either end: 4 frames give 0 1 2 3 2 1, one frame gives 0, none an
// empty list.
std::vector<int> PlaybackOrder(int n) {
  std::vector<int> order;
  for (int i = 0; i < n; ++i) order.push_back(i);
  for (int i = n - 2; i >= 1; --i) order.push_back(i);
  return order;
}
