// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_features.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Lowe's ratio: a match counts when its best neighbour is clearly nearer than the second.
constexpr float MatchRatio = 0.75f;

// The first Mat only wraps the picture's bytes, hence the const_cast; cvtColor reads them and
// writes to memory that gray owns, so the result does not depend on the picture staying alive.
cv::Mat Gray(const Picture& picture) {
  cv::Mat rgb(picture.height, picture.width, CV_8UC3, const_cast<uint8_t*>(picture.rgb.data()));
  cv::Mat gray;
  cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
  return gray;
}

// RANSAC's distance in pixels: a plane's homography is only a first guess for two shots of
// one subject, so the threshold leaves room for gentle bends and some parallax.
double RansacThreshold(const Picture& p) { return std::max(3.0, 0.012 * std::hypot(p.width, p.height)); }

}  // namespace

// When too few matches remain or no homography is found, the three lists come back empty, while
// candidates still tells how many passed the ratio test if it was reached.
FeatureMatches MatchFeatures(const Picture& start, const Picture& end) {
  FeatureMatches out;
  // Makes OpenCV run without its worker threads; the setting holds for the whole process, not just
  // this call.
  cv::setNumThreads(0);
  const cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
  std::vector<cv::KeyPoint> keysA, keysB;
  cv::Mat descA, descB;
  sift->detectAndCompute(Gray(start), cv::noArray(), keysA, descA);
  sift->detectAndCompute(Gray(end), cv::noArray(), keysB, descB);
  // The ratio test compares the two nearest neighbours, so the end picture must offer at least
  // two.
  if (keysA.size() < 2 || keysB.size() < 2) return out;
  cv::BFMatcher matcher(cv::NORM_L2);
  std::vector<std::vector<cv::DMatch>> knn;
  matcher.knnMatch(descA, descB, knn, 2);
  std::vector<cv::Point2f> from, to;
  std::vector<double> cost;
  for (const auto& m : knn) {
    // Distances 140 and 200 pass with a cost of 0.7; 150 and 200 lie exactly on the ratio and are
    // dropped.
    if (m.size() < 2 || m[0].distance >= MatchRatio * m[1].distance) continue;
    from.push_back(keysA[m[0].queryIdx].pt);
    to.push_back(keysB[m[0].trainIdx].pt);
    cost.push_back(m[1].distance > 0 ? m[0].distance / m[1].distance : 0.0);
  }
  out.candidates = static_cast<int>(from.size());
  // A homography has eight unknowns and each pair settles two, so four pairs are the least it can
  // be fitted to.
  if (from.size() < 4) return out;
  std::vector<uchar> inlier;
  // For a 320 x 240 picture the diagonal is 400, so a pair may miss its mapped place by 4.8
  // pixels. The mask gets one entry per pair, in the order of from, which lets the loop below
  // index all lists alike.
  const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, RansacThreshold(start), inlier, 4000, 0.999);
  if (h.empty()) return out;
  for (size_t i = 0; i < from.size(); ++i) {
    if (!inlier[i]) continue;
    out.start.push_back({from[i].x, from[i].y});
    out.end.push_back({to[i].x, to[i].y});
    out.cost.push_back(cost[i]);
  }
  return out;
}

// DIS yields one float vector per start pixel, so both pictures must be of one size; the result is
// a flat list where pixel x, y lies at y * width + x.
std::vector<Vec2> OpticalFlow(const Picture& start, const Picture& end) {
  const cv::Ptr<cv::DISOpticalFlow> dis = cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM);
  cv::Mat flow;
  dis->calc(Gray(start), Gray(end), flow);
  std::vector<Vec2> out(static_cast<size_t>(start.width) * start.height);
  for (int y = 0; y < start.height; ++y) {
    const cv::Point2f* row = flow.ptr<cv::Point2f>(y);
    for (int x = 0; x < start.width; ++x) out[static_cast<size_t>(y) * start.width + x] = {row[x].x, row[x].y};
  }
  return out;
}
