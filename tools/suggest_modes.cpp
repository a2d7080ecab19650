// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_modes.h"

#include <algorithm>
#include <cmath>

#include "tools/suggest_spread.h"

namespace {

// The grid that fills the room between found points: 6 x 5, as the trials found enough to hold
// a picture together at 320 x 240.
constexpr int GridColumns = 6;
constexpr int GridRows = 5;
constexpr int BorderPerSide = 5;
// A smooth map bends a little less than through every pair, so that one misplaced pair does
// not throw the grid around it (squared pixels).
constexpr double FillSmoothing = 4.0;
// At most this many matches: beyond it the zones grow too small to hold the picture.
constexpr size_t MostMatches = 120;
constexpr int NoseTip = 30;

double CellSize(int width, int height) {
  return std::min(static_cast<double>(width) / GridColumns, static_cast<double>(height) / GridRows);
}

std::vector<Vec2> Starts(const std::vector<ControlPoint>& points) {
  std::vector<Vec2> out;
  for (const ControlPoint& p : points) out.push_back({static_cast<double>(p.startX), static_cast<double>(p.startY)});
  return out;
}

std::vector<Vec2> Ends(const std::vector<ControlPoint>& points) {
  std::vector<Vec2> out;
  for (const ControlPoint& p : points) out.push_back({static_cast<double>(p.endX), static_cast<double>(p.endY)});
  return out;
}

// Grid and border positions clear of the taken ones.
std::vector<Vec2> FillStarts(const std::vector<Vec2>& taken, int width, int height) {
  const double cell = CellSize(width, height);
  std::vector<Vec2> out = BorderRing(width, height, BorderPerSide, taken, cell * 0.5);
  std::vector<Vec2> all = taken;
  all.insert(all.end(), out.begin(), out.end());
  const std::vector<Vec2> grid = GridFill(width, height, GridColumns, GridRows, all, cell * 0.6);
  out.insert(out.end(), grid.begin(), grid.end());
  return out;
}

PlaneMap SmoothMap(const std::vector<Vec2>& from, const std::vector<Vec2>& to, double smoothing) {
  PlaneMap map;
  if (!FitThinPlate(from, to, smoothing, map)) FitAffine(from, to, map);
  return map;
}

void AddMapped(const std::vector<Vec2>& starts, const PlaneMap& map, PairList& out) {
  for (Vec2 s : starts) {
    out.start.push_back(s);
    out.end.push_back(ApplyMap(map, s));
  }
}

bool Inside(Vec2 p, int width, int height) { return p.x >= 0 && p.y >= 0 && p.x <= width - 1 && p.y <= height - 1; }

Vec2 OntoPicture(Vec2 p, int width, int height) {
  return {std::clamp(p.x, 0.0, width - 1.0), std::clamp(p.y, 0.0, height - 1.0)};
}

// One side of the fill: border and grid positions on one picture, clear of taken, each paired
// through map with a position on the other. With holdBorder, a border position whose partner
// leaves the picture is paired with the nearest pixel on the picture instead: so the border
// holds, and no zone near it samples beyond the picture's edge (which smears its outer rows
// into stripes). Without it such a pair is left out later, as the map says nothing there.
PairList OneSide(const std::vector<Vec2>& taken, const PlaneMap& map, bool holdBorder, int width, int height) {
  const double cell = CellSize(width, height);
  PairList side;
  const std::vector<Vec2> border = BorderRing(width, height, BorderPerSide, taken, cell * 0.5);
  for (Vec2 p : border) {
    side.start.push_back(p);
    const Vec2 partner = ApplyMap(map, p);
    side.end.push_back(holdBorder ? OntoPicture(partner, width, height) : partner);
  }
  std::vector<Vec2> all = taken;
  all.insert(all.end(), border.begin(), border.end());
  AddMapped(GridFill(width, height, GridColumns, GridRows, all, cell * 0.6), map, side);
  return side;
}

// The fill on both pictures: grid and border on the start picture carried forward, then, where
// the map widens the picture and those leave room on the end picture, grid and border there
// carried back. taken: the found pairs and any kept ones.
void AddFill(const PairList& taken, const PlaneMap& forward, const PlaneMap& backward, bool holdBorder, int width,
             int height, PairList& out) {
  const PairList ahead = OneSide(taken.start, forward, holdBorder, width, height);
  std::vector<Vec2> takenEnds = taken.end;
  for (size_t i = 0; i < ahead.start.size(); ++i)
    if (Inside(ahead.end[i], width, height)) takenEnds.push_back(ahead.end[i]);
  out.start.insert(out.start.end(), ahead.start.begin(), ahead.start.end());
  out.end.insert(out.end.end(), ahead.end.begin(), ahead.end.end());
  const PairList back = OneSide(takenEnds, backward, holdBorder, width, height);
  out.start.insert(out.start.end(), back.end.begin(), back.end.end());
  out.end.insert(out.end.end(), back.start.begin(), back.start.end());
}

}  // namespace

Suggestion FromFaces(const FaceLandmarks& start, const FaceLandmarks& end, int width, int height) {
  Suggestion out;
  out.found.start.assign(start.begin(), start.end());
  out.found.end.assign(end.begin(), end.end());
  const PlaneMap forward = SmoothMap(out.found.start, out.found.end, FillSmoothing);
  const PlaneMap backward = SmoothMap(out.found.end, out.found.start, FillSmoothing);
  const std::vector<Vec2> jaw(start.begin() + JawFirst, start.begin() + JawLast + 1);
  AddMapped(OutlineRing(jaw, start[NoseTip], 0.25), forward, out.fill);
  PairList taken = out.found;
  taken.start.insert(taken.start.end(), out.fill.start.begin(), out.fill.start.end());
  taken.end.insert(taken.end.end(), out.fill.end.begin(), out.fill.end.end());
  AddFill(taken, forward, backward, false, width, height, out.fill);
  return out;
}

Suggestion FromMatches(const FeatureMatches& matches, const std::vector<Vec2>* flow, int width, int height) {
  Suggestion out;
  for (size_t i : SpreadEvenly(matches.start, matches.cost, width, height, MostMatches)) {
    out.found.start.push_back(matches.start[i]);
    out.found.end.push_back(matches.end[i]);
  }
  if (out.found.start.empty()) return out;
  if (flow != nullptr && flow->size() == static_cast<size_t>(width) * height) {
    for (Vec2 s : FillStarts(out.found.start, width, height)) {
      const int x = std::clamp(static_cast<int>(std::lround(s.x)), 0, width - 1);
      const int y = std::clamp(static_cast<int>(std::lround(s.y)), 0, height - 1);
      const Vec2 d = (*flow)[static_cast<size_t>(y) * width + x];
      out.fill.start.push_back(s);
      out.fill.end.push_back({s.x + d.x, s.y + d.y});
    }
    return out;
  }
  AddFill(out.found, SmoothMap(out.found.start, out.found.end, FillSmoothing),
          SmoothMap(out.found.end, out.found.start, FillSmoothing), false, width, height, out.fill);
  return out;
}

bool FromAnchors(const std::vector<ControlPoint>& anchors, const FaceLandmarks* startFace,
                 const FaceLandmarks* endFace, int width, int height, Suggestion& out, std::string& error) {
  out = Suggestion{};
  if (anchors.size() < 3) {
    error = "--anchored needs at least 3 points in the project to map one picture onto the other; it has " +
            std::to_string(anchors.size());
    return false;
  }
  const std::vector<Vec2> from = Starts(anchors), to = Ends(anchors);
  PlaneMap forward, backward;
  // Three anchors give an affine map; more bend through every one of them.
  const bool fitted = anchors.size() == 3 ? FitAffine(from, to, forward) && FitAffine(to, from, backward)
                                          : FitThinPlate(from, to, 0, forward) && FitThinPlate(to, from, 0, backward);
  if (!fitted) {
    error = "the project's points lie on one line (or coincide) and map no picture onto the other";
    return false;
  }
  if (startFace != nullptr) {
    AddMapped(std::vector<Vec2>(startFace->begin(), startFace->end()), forward, out.found);
  } else if (endFace != nullptr) {
    for (Vec2 e : *endFace) {
      out.found.start.push_back(ApplyMap(backward, e));
      out.found.end.push_back(e);
    }
  }
  PairList taken = out.found;
  taken.start.insert(taken.start.end(), from.begin(), from.end());
  taken.end.insert(taken.end.end(), to.begin(), to.end());
  // Anchors placed by hand pair different subjects: their map leaves the picture at its edges
  // more often than not.
  AddFill(taken, forward, backward, true, width, height, out.fill);
  return true;
}
