// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faces and their 68 landmarks (dlib's HOG detector and shape predictor).
#include <array>
#include <string>
#include <vector>

#include "tools/suggest_picture.h"
#include "tools/suggest_plane.h"

inline constexpr int LandmarkCount = 68;
using FaceLandmarks = std::array<Vec2, LandmarkCount>;  // in the numbering of the 68-point model

// Where Debian's libdlib-data puts the model.
inline constexpr const char* DefaultLandmarkModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
// The package that brings the model, for the refusal when it is missing.
inline constexpr const char* LandmarkModelPackage = "libdlib-data";

// Reads the landmark model once; false with a reason (a missing file names the package).
bool LoadLandmarkModel(const std::string& path, std::string& error);
// Whether the detector finds a face on the picture; needs no model, so a caller that only
// wants faces where there are some asks this before it loads the model.
bool ShowsAFace(const Picture& picture);
// Every face on the picture, largest first, with its landmarks in the picture's pixels.
// Small pictures are enlarged first: the detector finds faces of about 80 pixels and more.
// Needs LoadLandmarkModel.
std::vector<FaceLandmarks> FindFaces(const Picture& picture);
// The landmarks' indices along the jaw line, from ear to ear.
inline constexpr int JawFirst = 0;
inline constexpr int JawLast = 16;
// The six landmarks around each eye, the one on the picture's left first.
inline constexpr int LeftEyeFirst = 36;
inline constexpr int RightEyeFirst = 42;
