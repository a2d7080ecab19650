// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the program plays a sequence back and forth, and how long each step shows.
#include <vector>

// Indices (from 0) of n frames in one round of playback: 0 ... n-1, then n-2 ... 1, so that
// looping the round returns to the first frame without showing an end frame twice.
std::vector<int> PlaybackOrder(int n);

// How an export plays the frames: back and forth as the program does, or forward only; each
// frame for delayMs, the first and the last frame holdMs longer.
struct PlaybackSettings {
  int delayMs = 100;
  int holdMs = 0;
  bool forward = false;
};

// One step of a round: the frame shown (from 0) and for how long.
struct PlaybackStep {
  int frame = 0;
  int delayMs = 0;
};

// The steps of one round of n frames.
std::vector<PlaybackStep> PlaybackSteps(int n, const PlaybackSettings& settings);
