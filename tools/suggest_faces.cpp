// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_faces.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

namespace {

// The detector is built in; only the landmarks need the model file.
dlib::frontal_face_detector& Detector() {
  // Built on the first call and then reused by both ShowsAFace and FindFaces; the reference is not
  // const because running the detector changes its inner state.
  static dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  return detector;
}

struct Finder {
  dlib::shape_predictor predictor;
};

// Null until a model has been read and has passed its checks; FindFaces returns no faces while it
// is null.
std::unique_ptr<Finder> Loaded;

// The detector's windows are 80 pixels; a picture whose smaller side is below this is enlarged.
constexpr long SmallestSide = 400;
// A smaller side of 240 is doubled once to about 480; one of 90 stops after two doublings at about
// 360, still below SmallestSide.
constexpr int MostEnlargements = 2;

// The picture as the detector takes it, enlarged while small; scale is the enlargement.
dlib::array2d<dlib::rgb_pixel> DetectionImage(const Picture& picture, double& scale) {
  dlib::array2d<dlib::rgb_pixel> image(picture.height, picture.width);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Rows are packed without padding, three bytes to a pixel, so rgb must hold width x height x
      // 3 bytes.
      const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
      image[y][x] = dlib::rgb_pixel(p[0], p[1], p[2]);
    }
  }
  scale = 1;
  for (int k = 0; k < MostEnlargements && std::min(image.nr(), image.nc()) < SmallestSide; ++k) {
    dlib::pyramid_up(image);
    scale *= 2;
  }
  return image;
}

}  // namespace

bool ShowsAFace(const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  double scale = 1;
  dlib::array2d<dlib::rgb_pixel> image = DetectionImage(picture, scale);
  return !Detector()(image).empty();
}

// The first model that loads stays for the whole run: later calls return true without looking at
// their path. After a failure nothing is kept, so a caller may try again with another path.
bool LoadLandmarkModel(const std::string& path, std::string& error) {
  if (Loaded) return true;
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) {
    error = "the face landmark model " + path + " is not there (it comes with the Debian package " +
            std::string(LandmarkModelPackage) + ")";
    return false;
  }
  // Read into a separate object and moved to Loaded only at the end, so a file that fails halfway
  // never becomes the model in use.
  auto finder = std::make_unique<Finder>();
  try {
    dlib::deserialize(path) >> finder->predictor;
  } catch (const std::exception&) {
    error = "the face landmark model " + path + " cannot be read (reinstall " + std::string(LandmarkModelPackage) + ")";
    return false;
  }
  // FindFaces reads parts 0 to LandmarkCount - 1 of each shape, so a model with fewer would be
  // indexed past its end.
  if (finder->predictor.num_parts() != LandmarkCount) {
    error = "the face landmark model " + path + " has " + std::to_string(finder->predictor.num_parts()) +
            " landmarks, not " + std::to_string(LandmarkCount);
    return false;
  }
  Loaded = std::move(finder);
  return true;
}

std::vector<FaceLandmarks> FindFaces(const Picture& picture) {
  std::vector<FaceLandmarks> faces;
  if (!Loaded || picture.width <= 0 || picture.height <= 0) return faces;
  double scale = 1;
  dlib::array2d<dlib::rgb_pixel> image = DetectionImage(picture, scale);
  std::vector<dlib::rectangle> boxes = Detector()(image);
  // A stable sort leaves boxes of equal area in the detector's order.
  std::stable_sort(boxes.begin(), boxes.end(), [](const dlib::rectangle& a, const dlib::rectangle& b) {
    return a.area() > b.area();
  });
  for (const dlib::rectangle& box : boxes) {
    const dlib::full_object_detection shape = Loaded->predictor(image, box);
    FaceLandmarks face;
    for (int k = 0; k < LandmarkCount; ++k) {
      // The predictor works on the enlarged image, so its positions are divided back: x = 301 at
      // scale 2 becomes 150.5 in the picture's own pixels.
      face[k] = {shape.part(k).x() / scale, shape.part(k).y() / scale};
    }
    faces.push_back(face);
  }
  return faces;
}
