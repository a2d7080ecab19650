// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --fit face: each picture cut so that the eyes lie at one place, at one scale, in both.
#include <cstdint>
#include <vector>

#include "tools/suggest_faces.h"
#include "tools/suggest_picture.h"

// Where the eyes go in a width x height picture: their midpoint, and the distance between them.
struct EyePlace {
  Vec2 middle;
  double span = 0;
};
EyePlace EyesGoTo(int width, int height);
// The centres of the two eyes of a face, the one on the picture's left first.
void EyeCentres(const FaceLandmarks& face, Vec2& left, Vec2& right);
// The part of work around the face, scaled so that its eyes land on EyesGoTo(width, height),
// as width x height pixels of red, green, blue (black where the part leaves the picture).
std::vector<uint8_t> FitFace(const Picture& work, const FaceLandmarks& face, int width, int height);
