// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_compose.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "tools/suggest_radius.h"

namespace {

// Turns two lists of position pairs into control points that fit beside the ones already kept.
// Each list is filtered and rounded to pixels against one shared set of start pixels, filled by
// the kept points, then the primary list, then the fill list, so that order decides which of two
// clashing pairs stays. If the limit is exceeded, a farthest-first pick thins the primary list or,
// where that fits, only the fill list. Radii come last, because they depend on all the starts
// together.
struct Candidate {
  int sx, sy, ex, ey;
};

// The bounds are open because lround rounds halves away from zero: at width 320, 319.4 becomes
// pixel 319, but 319.5 would become 320 and -0.5 would become -1, both off the picture.
bool Inside(Vec2 p, int width, int height) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -0.5 && p.y > -0.5 && p.x < width - 0.5 &&
         p.y < height - 0.5;
}

// The usable pairs of a list, in order, none starting where an earlier point starts.
std::vector<Candidate> Usable(const PairList& pairs, int width, int height, std::set<std::pair<int, int>>& starts) {
  std::vector<Candidate> out;
  for (size_t i = 0; i < pairs.start.size() && i < pairs.end.size(); ++i) {
    if (!Inside(pairs.start[i], width, height) || !Inside(pairs.end[i], width, height)) continue;
    const Candidate c{static_cast<int>(std::lround(pairs.start[i].x)), static_cast<int>(std::lround(pairs.start[i].y)),
                      static_cast<int>(std::lround(pairs.end[i].x)), static_cast<int>(std::lround(pairs.end[i].y))};
    // Tested after Inside, so a pair that is refused there does not reserve its start pixel.
    if (!starts.insert({c.sx, c.sy}).second) continue;
    out.push_back(c);
  }
  return out;
}

Vec2 StartOf(const Candidate& c) { return {static_cast<double>(c.sx), static_cast<double>(c.sy)}; }

// Greedy farthest-first choice of count candidates, measured from the taken positions too.
std::vector<Candidate> Farthest(const std::vector<Candidate>& pool, std::vector<Vec2> taken, size_t count) {
  std::vector<Candidate> out;
  std::vector<bool> used(pool.size(), false);
  // Infinity stands for "nothing taken yet": with no taken positions all candidates tie, and the
  // strict comparison below then picks the earliest in the pool.
  std::vector<double> nearest(pool.size(), std::numeric_limits<double>::infinity());
  for (size_t i = 0; i < pool.size(); ++i)
    for (Vec2 t : taken) nearest[i] = std::min(nearest[i], Distance(StartOf(pool[i]), t));
  while (out.size() < count) {
    size_t best = pool.size();
    for (size_t i = 0; i < pool.size(); ++i)
      if (!used[i] && (best == pool.size() || nearest[i] > nearest[best])) best = i;
    if (best == pool.size()) break;
    used[best] = true;
    out.push_back(pool[best]);
    // Only the newest pick can bring a candidate's nearest neighbour closer, so one pass keeps the
    // distances current.
    for (size_t i = 0; i < pool.size(); ++i)
      nearest[i] = std::min(nearest[i], Distance(StartOf(pool[i]), StartOf(pool[best])));
  }
  return out;
}

}  // namespace

std::vector<ControlPoint> ComposePoints(const std::vector<ControlPoint>& kept, const PairList& primary,
                                        const PairList& fill, int width, int height, size_t limit) {
  std::set<std::pair<int, int>> starts;
  std::vector<Vec2> keptStarts;
  for (const ControlPoint& p : kept) {
    starts.insert({p.startX, p.startY});
    keptStarts.push_back({static_cast<double>(p.startX), static_cast<double>(p.startY)});
  }
  std::vector<Candidate> chosen = Usable(primary, width, height, starts);
  const std::vector<Candidate> fillers = Usable(fill, width, height, starts);
  // The limit counts new points, not kept ones. With a limit of 10, 12 primary pairs are thinned
  // to 10 and get no fill; 7 primary and 8 fill pairs give all 7 and the 3 best spread of the
  // fill.
  if (chosen.size() > limit) {
    chosen = Farthest(chosen, keptStarts, limit);
  } else if (chosen.size() + fillers.size() > limit) {
    std::vector<Vec2> taken = keptStarts;
    for (const Candidate& c : chosen) taken.push_back(StartOf(c));
    const std::vector<Candidate> extra = Farthest(fillers, taken, limit - chosen.size());
    chosen.insert(chosen.end(), extra.begin(), extra.end());
  } else {
    chosen.insert(chosen.end(), fillers.begin(), fillers.end());
  }
  std::vector<Vec2> all = keptStarts;
  for (const Candidate& c : chosen) all.push_back(StartOf(c));
  const std::vector<int> radii = NeighbourRadii(all);
  std::vector<ControlPoint> out;
  for (size_t i = 0; i < chosen.size(); ++i) {
    ControlPoint p;
    p.startX = static_cast<int16_t>(chosen[i].sx);
    p.startY = static_cast<int16_t>(chosen[i].sy);
    p.endX = static_cast<int16_t>(chosen[i].ex);
    p.endY = static_cast<int16_t>(chosen[i].ey);
    // The kept starts were put first in the list given to NeighbourRadii, so new point i finds its
    // radius behind them; the kept points' own radii are not changed here.
    p.radius = static_cast<int16_t>(radii[kept.size() + i]);
    p.startTransl = 0.0f;
    p.endTransl = 1.0f;
    out.push_back(p);
  }
  return out;
}
