// SPDX-License-Identifier: GPL-3.0-or-later
// The suggestion tool's pure units: points as text, the command line, the maps, the radius
// rule, the spreading and the making of control points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "morph_fixture.h"
#include "tools/suggest_compose.h"
#include "tools/suggest_modes.h"
#include "tools/suggest_options.h"
#include "tools/suggest_plane.h"
#include "tools/suggest_radius.h"
#include "tools/suggest_spread.h"
#include "tools/suggest_text.h"

namespace {

using morph_test::MakePoint;

// Checks the parts of the suggestion tool that need neither a child process nor a picture file,
// from points as text to the composing of final control points. Each test builds its input by hand
// and compares the result with values worked out beforehand or with limits that must hold. Where
// points go through text they are compared in all seven fields, the time values exactly, so a
// round trip may lose nothing. Refusals are checked by their full message, because that wording is
// what the user gets to see. The tests share no state and can run in any order.
bool SamePoint(const ControlPoint& a, const ControlPoint& b) {
  return a.startX == b.startX && a.startY == b.startY && a.endX == b.endX && a.endY == b.endY &&
         a.radius == b.radius && a.startTransl == b.startTransl && a.endTransl == b.endTransl;
}

TEST(SuggestText, WrittenPointsReadBackTheSame) {
  // The values reach both ends of the accepted range, 0 and 32767. The time values have at most
  // four decimals, as many as the text holds, so reading gives back the same float.
  const std::vector<ControlPoint> points = {MakePoint(0, 0, 319, 239, 20), MakePoint(12, 7, 30, 4, 80, 0.25f, 0.75f),
                                            MakePoint(32767, 5, 6, 7, 32767, 0.3333f, 1.0f)};
  const std::string text = PointsText(points);
  EXPECT_EQ(text.substr(0, text.find('\n')), "0 0 319 239 20 0.0000 1.0000");
  std::vector<ControlPoint> back;
  std::string error;
  ASSERT_TRUE(ParsePointsText(text, back, error)) << error;
  ASSERT_EQ(back.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(SamePoint(back[i], points[i])) << i;
  EXPECT_EQ(PointsText(back), text);
}

// Fields may be parted by tabs or several spaces, a comment may be indented, and a decimal may
// lack the digits before or after its point.
TEST(SuggestText, CommentsBlanksTabsAndCrlfAreAccepted) {
  std::vector<ControlPoint> points;
  std::string error;
  ASSERT_TRUE(ParsePointsText("# sx sy ex ey radius t0 t1\r\n\r\n  \t\n1\t2  3 4 5 0 1\r\n  # x\n6 7 8 9 10 .5 1.\n",
                              points, error))
      << error;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(SamePoint(points[0], MakePoint(1, 2, 3, 4, 5)));
  EXPECT_TRUE(SamePoint(points[1], MakePoint(6, 7, 8, 9, 10, 0.5f, 1.0f)));
  // Empty text is accepted and gives no points. The vector still holds two from the call above, so
  // the parser has to clear it.
  ASSERT_TRUE(ParsePointsText("", points, error));
  EXPECT_TRUE(points.empty());
}

TEST(SuggestText, BadLinesAreNamedByNumber) {
  struct Case {
    std::string text, error;
  };
  const std::vector<Case> cases = {
      {"1 2 3 4 5 0\n", "line 1: 7 fields are needed (sx sy ex ey radius t0 t1), not 6"},
      {"# c\n1 2 3 4 5 0 1 9\n", "line 2: 7 fields are needed (sx sy ex ey radius t0 t1), not 8"},
      {"-1 2 3 4 5 0 1\n", "line 1: sx must be a whole number 0 ... 32767"},
      {"1 2 3 32768 5 0 1\n", "line 1: ey must be a whole number 0 ... 32767"},
      {"1 2 3 4 0 0 1\n", "line 1: radius must be a whole number 1 ... 32767"},
      {"1.5 2 3 4 5 0 1\n", "line 1: sx must be a whole number 0 ... 32767"},
      {"1 2 3 4 5 1.01 1\n", "line 1: t0 must be a decimal 0 ... 1"},
      {"1 2 3 4 5 0 1e0\n", "line 1: t1 must be a decimal 0 ... 1"},
      {"1 2 3 4 5 0 -0\n", "line 1: t1 must be a decimal 0 ... 1"},
      {"1 2 3 4 5 0 .\n", "line 1: t1 must be a decimal 0 ... 1"},
      {"1 2 3 4 5 0 nan\n", "line 1: t1 must be a decimal 0 ... 1"},
      {"1 2 3 4 5 0.6 0.5\n", "line 1: t0 must not come after t1"},
      {"1 2 3 4 5 0 1\n\n1 2 3 4 5 0 0x1\n", "line 3: t1 must be a decimal 0 ... 1"},
  };
  for (const Case& c : cases) {
    std::vector<ControlPoint> points;
    std::string error;
    EXPECT_FALSE(ParsePointsText(c.text, points, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(SuggestText, AtMostTheTablesRoom) {
  std::string text;
  // Exactly 250 lines fill the table and are still accepted.
  for (int i = 0; i < MaxPoints; ++i) text += "1 2 3 4 5 0 1\n";
  std::vector<ControlPoint> points;
  std::string error;
  ASSERT_TRUE(ParsePointsText(text, points, error));
  EXPECT_EQ(points.size(), size_t{MaxPoints});
  // The line too many has no line end, so this also shows that an unfinished last line counts as a
  // line.
  EXPECT_FALSE(ParsePointsText(text + "1 2 3 4 5 0 1", points, error));
  EXPECT_EQ(error, "line 251: more than 250 points");
}

TEST(SuggestOptions, CommandLines) {
  struct Case {
    std::vector<const char*> args;
    std::string error;  // empty: accepted
  };
  // 0 and 251 lie just outside the limits of --max, and 12x begins with a number but does not end
  // with it. --from-text may go with --keep but not with a mode. An unknown option holding an
  // escape character is shown with that character spelled out.
  const std::vector<Case> cases = {
      {{"p.qvx"}, ""},
      {{"p.qvx", "--faces", "-o", "o.qvx", "--keep", "--max", "40", "--marks", "m.png", "--text", "t.txt"}, ""},
      {{"--features", "--flow", "p.qvx"}, ""},
      {{"p.qvx", "--from-text", "t.txt", "--keep"}, ""},
      {{"--help"}, ""},
      {{"--version"}, ""},
      {{}, "a project is needed"},
      {{"a.qvx", "b.qvx"}, "only one project (b.qvx)"},
      {{""}, "the project's name is empty"},
      {{"p.qvx", "--faces", "--features"}, "--features: only one of --faces, --features and --anchored"},
      {{"p.qvx", "--max", "0"}, "--max 0: a number 1 ... 250"},
      {{"p.qvx", "--max", "251"}, "--max 251: a number 1 ... 250"},
      {{"p.qvx", "--max", "12x"}, "--max 12x: a number 1 ... 250"},
      {{"p.qvx", "--max"}, "--max needs a value"},
      {{"p.qvx", "-o", ""}, "-o needs a file name"},
      {{"p.qvx", "--from-text", "t.txt", "--anchored"}, "--from-text takes the points from the file; no mode goes with it"},
      {{"p.qvx", "--faces", "--flow"}, "--flow goes with --features only"},
      {{"p.qvx", "--colour"}, "unknown option --colour"},
      {{"p.qvx", "--\x1b[2J"}, "unknown option --\\x1b[2J"},
  };
  for (const Case& c : cases) {
    // The program's name takes the first place, as in main, so the real arguments start at index
    // 1.
    std::vector<const char*> argv = {"qvelor-suggest"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SuggestOptions options;
    std::string error;
    const bool ok = ParseSuggestOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    // An empty expected error means acceptance, so the return value and the message are checked
    // against each other.
    EXPECT_EQ(ok, c.error.empty()) << (c.args.empty() ? "" : c.args.back()) << ": " << error;
    EXPECT_EQ(error, c.error);
  }
  SuggestOptions options;
  std::string error;
  // The table above only tests acceptance; this line checks that the values land in the right
  // fields.
  const char* argv[] = {"qvelor-suggest", "p.qvx", "--anchored", "--max", "7", "-o", "o.qvx"};
  ASSERT_TRUE(ParseSuggestOptions(7, argv, options, error));
  EXPECT_EQ(options.projectPath, "p.qvx");
  EXPECT_EQ(options.mode, SuggestMode::Anchored);
  EXPECT_EQ(options.maxPoints, 7);
  EXPECT_EQ(options.outputPath, "o.qvx");
}

TEST(SuggestPlane, AffineAndThinPlateFollowTheirPairs) {
  // The map the fits must recover; it takes (300, 20) to (279, 45).
  const auto known = [](Vec2 p) { return Vec2{0.9 * p.x - 0.2 * p.y + 13, 0.1 * p.x + 1.1 * p.y - 7}; };
  const std::vector<Vec2> from = {{10, 10}, {300, 20}, {150, 220}, {40, 200}, {250, 150}};
  std::vector<Vec2> to;
  for (Vec2 p : from) to.push_back(known(p));
  PlaneMap affine, plate;
  ASSERT_TRUE(FitAffine(from, to, affine));
  // With 0 as its third argument the plate goes through its pairs exactly, which the loop over the
  // bent pairs relies on.
  ASSERT_TRUE(FitThinPlate(from, to, 0, plate));
  // Two of these positions are picture corners outside the area of the five pairs, so the maps are
  // also tested where they extrapolate.
  for (Vec2 p : {Vec2{0, 0}, Vec2{319, 239}, Vec2{160, 120}}) {
    EXPECT_LT(Distance(ApplyMap(affine, p), known(p)), 1e-6);
    EXPECT_LT(Distance(ApplyMap(plate, p), known(p)), 1e-6);  // affine pairs need no bending
  }
  // Bent pairs: the plate passes through each, the affine map only near them.
  to[2].y += 9;
  ASSERT_TRUE(FitThinPlate(from, to, 0, plate));
  for (size_t i = 0; i < from.size(); ++i) EXPECT_LT(Distance(ApplyMap(plate, from[i]), to[i]), 1e-6) << i;
  // No plane map from positions on one line, or from fewer than three.
  EXPECT_FALSE(FitAffine({{0, 0}, {10, 10}, {20, 20}, {35, 35}}, {{0, 0}, {1, 1}, {2, 2}, {3, 4}}, affine));
  EXPECT_FALSE(FitAffine({{0, 0}, {10, 10}}, {{0, 0}, {1, 1}}, affine));
  // The position (0, 10) appears twice with different targets, and no map can send one position to
  // two places.
  EXPECT_FALSE(FitThinPlate({{0, 0}, {10, 0}, {0, 10}, {0, 10}}, {{0, 0}, {10, 0}, {0, 10}, {1, 11}}, 0, plate));
}

TEST(SuggestRadius, ThirdNearestNeighbourHeldWithinLimits) {
  struct Case {
    std::vector<Vec2> positions;
    std::vector<int> radii;
  };
  // In these cases the radius is 2.5 times the distance, rounded and held within 20 ... 80: 22.6
  // gives 56.6 and so 57, 10 gives 25, 2.8 would give 7 and is raised to 20, 141 would give 354
  // and is lowered to 80. A lone position gets the upper limit.
  const std::vector<Case> cases = {
      // A square of side 16: the third-nearest is the diagonal, 22.6 px -> 57.
      {{{0, 0}, {16, 0}, {0, 16}, {16, 16}}, {57, 57, 57, 57}},
      // Close together: held at 20; far apart: held at 80.
      {{{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {20, 20, 20, 20}},
      {{{0, 0}, {100, 0}, {0, 100}, {100, 100}}, {80, 80, 80, 80}},
      // Fewer than three neighbours: the farthest one counts.
      {{{0, 0}, {10, 0}}, {25, 25}},
      {{{5, 5}}, {80}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NeighbourRadii(c.positions), c.radii) << c.positions.size();
}

TEST(SuggestSpread, ClusteredPositionsAreThinnedToAnEvenSpread) {
  // A dense cluster in one corner and a few positions elsewhere.
  std::vector<Vec2> positions;
  std::vector<double> cost;
  for (int i = 0; i < 100; ++i) {
    // One hundred positions within about 13 pixels of each other: i = 25 lies at (10, 7.5).
    positions.push_back({5.0 + i % 10, 5.0 + i / 10.0});
    cost.push_back(0.5);
  }
  // This is index 100 and its cheaper neighbour, 1.4 pixels away, is index 101. The lower cost
  // must win although it comes later in the list.
  positions.push_back({200, 150});
  cost.push_back(0.9);
  positions.push_back({201, 151});
  cost.push_back(0.1);  // the surer of two neighbours stays
  const std::vector<size_t> chosen = SpreadEvenly(positions, cost, 320, 240, 48);
  // The picture's area shared among 48 gives cells of 40 pixels a side, so chosen positions must
  // lie at least 20 apart.
  const double cell = std::sqrt(320.0 * 240 / 48);
  ASSERT_GE(chosen.size(), 2u);
  // The position of lowest cost comes first, whatever its place in the input.
  EXPECT_EQ(chosen[0], 101u);
  for (size_t a = 0; a < chosen.size(); ++a)
    for (size_t b = a + 1; b < chosen.size(); ++b)
      EXPECT_GE(Distance(positions[chosen[a]], positions[chosen[b]]), cell / 2) << chosen[a] << " " << chosen[b];
  EXPECT_LE(chosen.size(), 4u);  // the cluster holds one cell or a few at most
}

TEST(SuggestCompose, RoundedInsideAtMostTheRoomPrimaryFirst) {
  PairList primary, fill;
  primary.start = {{10.4, 10.6}, {50, 50}, {10.2, 10.9}, {100, 100}, {200, 200}};
  primary.end = {{12, 13}, {400, 50}, {30, 30}, {101, 99}, {-0.6, 10}};
  for (int i = 0; i < 20; ++i) {
    // Twenty fill pairs along row 230, from column 5 to column 290.
    fill.start.push_back({15.0 * i + 5, 230});
    fill.end.push_back({15.0 * i + 6, 231});
  }
  const std::vector<ControlPoint> kept = {MakePoint(100, 100, 5, 5, 33)};
  // (50,50) ends outside, (10.2,10.9) starts on the pixel of (10.4,10.6), (100,100) where a
  // kept point starts, (200,200) ends left of the picture.
  std::vector<ControlPoint> out = ComposePoints(kept, primary, fill, 320, 240, 250);
  // One found pair and the 20 fill pairs survive. The kept point is not in the result; it only
  // blocks the pixel it starts on.
  ASSERT_EQ(out.size(), 21u);
  // 10.4 and 10.6 are rounded to the nearest pixel, not cut off.
  EXPECT_EQ(out[0].startX, 10);
  EXPECT_EQ(out[0].startY, 11);
  EXPECT_EQ(out[0].endX, 12);
  EXPECT_EQ(out[0].endY, 13);
  for (const ControlPoint& p : out) {
    EXPECT_GE(p.radius, SmallestRadius);
    EXPECT_LE(p.radius, LargestRadius);
    EXPECT_EQ(p.startTransl, 0.0f);
    EXPECT_EQ(p.endTransl, 1.0f);
  }
  // No room for all: the found pair stays, the fill is spread over the row, not cut at one end.
  out = ComposePoints(kept, primary, fill, 320, 240, 4);
  // Room for four means the found pair and three of the twenty fill pairs.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].startX, 10);
  int left = 320, right = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    left = std::min<int>(left, out[i].startX);
    right = std::max<int>(right, out[i].startX);
  }
  // Only the fill pairs at columns 5 and 20 meet this limit, and only the one at 290 meets the
  // next, so the three chosen have to span the row.
  EXPECT_LE(left, 20);
  EXPECT_GE(right, 280);
  EXPECT_TRUE(ComposePoints(kept, primary, fill, 320, 240, 0).empty());
}

TEST(SuggestModes, AnchorsNeedThreePositionsOffOneLine) {
  Suggestion out;
  std::string error;
  // The two null pointers stand for pictures without a found face. The count of anchors is refused
  // on its own, before a map can matter.
  EXPECT_FALSE(FromAnchors({MakePoint(1, 1, 2, 2, 20), MakePoint(50, 50, 60, 60, 20)}, nullptr, nullptr, 320, 240, out,
                           error));
  EXPECT_EQ(error, "--anchored needs at least 3 points in the project to map one picture onto the other; it has 2");
  // The start positions all have x = y, so three points are present but fix no plane map.
  EXPECT_FALSE(FromAnchors({MakePoint(1, 1, 2, 2, 20), MakePoint(50, 50, 60, 60, 20), MakePoint(99, 99, 9, 9, 20)},
                           nullptr, nullptr, 320, 240, out, error));
  EXPECT_EQ(error, "the project's points lie on one line (or coincide) and map no picture onto the other");
  // A face found only on the end picture is carried back onto the start picture.
  const std::vector<ControlPoint> anchors = {MakePoint(100, 100, 110, 100, 20), MakePoint(200, 100, 210, 100, 20),
                                             MakePoint(150, 200, 160, 200, 20)};
  FaceLandmarks face;
  for (int k = 0; k < LandmarkCount; ++k) face[k] = {100.0 + k, 120.0 + (k % 7)};
  ASSERT_TRUE(FromAnchors(anchors, nullptr, &face, 320, 240, out, error)) << error;
  ASSERT_EQ(out.found.start.size(), size_t{LandmarkCount});
  for (int k = 0; k < LandmarkCount; ++k) {
    // Carrying back undoes the shift: a landmark at x = 150 on the end picture starts at 140, its
    // row unchanged.
    EXPECT_NEAR(out.found.start[k].x, face[k].x - 10, 1e-6);
    EXPECT_NEAR(out.found.start[k].y, face[k].y, 1e-6);
  }
  // The fill follows the anchors' shift, but on the right border, which it would push off the
  // picture: there the border holds.
  ASSERT_FALSE(out.fill.start.empty());
  int held = 0;
  for (size_t i = 0; i < out.fill.start.size(); ++i) {
    const double shift = out.fill.end[i].x - out.fill.start[i].x;
    // Starting right of column 309, a shift of 10 would pass the last column, 319, so the end
    // position is held there.
    if (out.fill.start[i].x > 309 && out.fill.end[i].x == 319) {
      ++held;
      continue;
    }
    EXPECT_NEAR(shift, 10, 1e-6) << out.fill.start[i].x << "," << out.fill.start[i].y;
  }
  // Without a held pair the border branch above would have tested nothing.
  EXPECT_GT(held, 0);
}

}  // namespace
