// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each mode suggests, from what was found on the pictures: the pairs found and the pairs
// that fill the room between them. Pure: the finding itself is done by the caller.
#include <string>
#include <vector>

#include "app/app_state.h"
#include "tools/suggest_compose.h"
#include "tools/suggest_faces.h"
#include "tools/suggest_features.h"

struct Suggestion {
  PairList found;
  PairList fill;
};

// Landmark k pairs with landmark k; around the face, along the border and on a grid, the
// points follow a smooth map through the landmarks.
Suggestion FromFaces(const FaceLandmarks& start, const FaceLandmarks& end, int width, int height);
// The matches spread evenly; the grid and the border follow a smooth map through them, or the
// optical flow (a width x height field) when it is given.
Suggestion FromMatches(const FeatureMatches& matches, const std::vector<Vec2>* flow, int width, int height);
// The anchors (at least 3, not on one line) map the start picture onto the end picture; a face
// on the start picture is carried forward through that map, else one on the end picture back.
// The border holds where the map would take it off the picture.
// False with a reason when the anchors define no map.
bool FromAnchors(const std::vector<ControlPoint>& anchors, const FaceLandmarks* startFace,
                 const FaceLandmarks* endFace, int width, int height, Suggestion& out, std::string& error);
