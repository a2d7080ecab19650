// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Matched details on two shots of one subject (OpenCV: SIFT, the ratio test, RANSAC), and the
// dense optical flow between them (DIS).
#include <vector>

#include "tools/suggest_picture.h"
#include "tools/suggest_plane.h"

struct FeatureMatches {
  std::vector<Vec2> start;
  std::vector<Vec2> end;
  std::vector<double> cost;  // the ratio of the best to the second-best match, lower is surer
  int candidates = 0;        // matches that passed the ratio test, before RANSAC
};

// Fewest matches that RANSAC must confirm for the pictures to count as one subject.
inline constexpr int FewestMatches = 12;

// The matches that passed the ratio test and RANSAC. Both pictures of one size.
FeatureMatches MatchFeatures(const Picture& start, const Picture& end);
// The displacement of every pixel of the start picture onto the end picture, rows from the top.
std::vector<Vec2> OpticalFlow(const Picture& start, const Picture& end);
