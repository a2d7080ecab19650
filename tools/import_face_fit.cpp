// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/import_face_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// A little above the middle, and a span that leaves the hair and the chin in the picture: at
// 320 x 240 the eyes sit 70 pixels apart, as in a head-and-shoulders portrait.
constexpr double EyeHeight = 0.42;
constexpr double EyeSpan = 0.22;

// The mean of the work picture over one output pixel's footprint (step x step work pixels
// about the position x, y, in pixel indices), from a few bilinear samples; black outside.
void Sample(const Picture& work, double x, double y, double step, uint8_t* out) {
  const int n = std::clamp(static_cast<int>(std::ceil(step)), 1, 8);
  double sum[3] = {0, 0, 0};
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double sx = x + ((i + 0.5) / n - 0.5) * step, sy = y + ((j + 0.5) / n - 0.5) * step;
      if (sx < -0.5 || sy < -0.5 || sx > work.width - 0.5 || sy > work.height - 0.5) continue;
      const double cx = std::clamp(sx, 0.0, work.width - 1.0), cy = std::clamp(sy, 0.0, work.height - 1.0);
      const int x0 = std::min(static_cast<int>(cx), work.width - 2 < 0 ? 0 : work.width - 2);
      const int y0 = std::min(static_cast<int>(cy), work.height - 2 < 0 ? 0 : work.height - 2);
      const int x1 = std::min(x0 + 1, work.width - 1), y1 = std::min(y0 + 1, work.height - 1);
      const double fx = cx - x0, fy = cy - y0;
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return work.rgb[(static_cast<size_t>(yy) * work.width + xx) * 3 + c]; };
        sum[c] += (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x1, y0)) + fy * ((1 - fx) * at(x0, y1) + fx * at(x1, y1));
      }
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c] / (n * n)), 0L, 255L));
}

Vec2 Centre(const FaceLandmarks& face, int first) {
  Vec2 c;
  for (int k = first; k < first + 6; ++k) {
    c.x += face[k].x / 6;
    c.y += face[k].y / 6;
  }
  return c;
}

}  // namespace

EyePlace EyesGoTo(int width, int height) {
  // A tall picture is measured by the width a 4:3 picture of its height would have.
  const double measure = std::min(static_cast<double>(width), height * 4.0 / 3.0);
  return {{width / 2.0, height * EyeHeight}, measure * EyeSpan};
}

void EyeCentres(const FaceLandmarks& face, Vec2& left, Vec2& right) {
  left = Centre(face, LeftEyeFirst);
  right = Centre(face, RightEyeFirst);
}

std::vector<uint8_t> FitFace(const Picture& work, const FaceLandmarks& face, int width, int height) {
  Vec2 left, right;
  EyeCentres(face, left, right);
  const Vec2 middle{(left.x + right.x) / 2, (left.y + right.y) / 2};
  const EyePlace place = EyesGoTo(width, height);
  const double span = std::max(Distance(left, right), 1.0);
  const double step = span / place.span;  // work pixels per output pixel
  const double originX = middle.x - place.middle.x * step, originY = middle.y - place.middle.y * step;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      Sample(work, originX + x * step, originY + y * step, step, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
  return rgb;
}
