// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/playback_order.h"

// Builds one round of frame indices, then pairs each index with its time on screen; n = 4 gives 0
// 1 2 3 2 1, while n = 1 or 2 adds no way back.
std::vector<int> PlaybackOrder(int n) {
  std::vector<int> order;
  for (int i = 0; i < n; ++i) order.push_back(i);
  for (int i = n - 2; i >= 1; --i) order.push_back(i);
  return order;
}

std::vector<PlaybackStep> PlaybackSteps(int n, const PlaybackSettings& settings) {
  std::vector<int> order;
  if (settings.forward) {
    for (int i = 0; i < n; ++i) order.push_back(i);
  } else {
    order = PlaybackOrder(n);
  }
  std::vector<PlaybackStep> steps;
  steps.reserve(order.size());
  for (const int frame : order) {
    // A single frame is both first and last, yet holdMs is added once.
    const bool held = frame == 0 || frame == n - 1;
    steps.push_back({frame, settings.delayMs + (held ? settings.holdMs : 0)});
  }
  return steps;
}
