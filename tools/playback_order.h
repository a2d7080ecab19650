// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the program plays a sequence back and forth.
#include <vector>

// Indices (from 0) of n frames in one round of playback: 0 ... n-1, then n-2 ... 1, so that
// looping the round returns to the first frame without showing an end frame twice.
std::vector<int> PlaybackOrder(int n);
