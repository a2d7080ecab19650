// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "morph/compute.h"
#include "morph/engine_test.h"
#include "morph/frame_engine.h"
#include "morph/pixel_rules.h"
#include "morph/program_input.h"
#include "morph/real48.h"
#include "morph_fixture.h"

namespace {

using morph_test::MakePoint;

// The colour the synthesis must give frame pixel (col, row), following each step literally
// for one pixel at a time.
struct Bgr {
  // The same order as the first three bytes of a stored pixel.
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

// Reads the global App, so geometry, falloff table and pictures must already be prepared for the
// same project; ExpectLiteral gets this by computing the frame first. Column and row count from 1.
Bgr LiteralPixel(Real t, int col, int row) {
  // A divisor of 0 counts as 1. With divisor 2, frame column 3 stands for source column 6.
  const int s = App.displayScale == 0 ? 1 : App.displayScale;
  const int32_t x = s * col;
  const int32_t y = s * row;
  Real a = 0, b = 1;
  if (t <= App.startBlend) {
    a = 0, b = 1;
  } else if (t >= App.endBlend) {
    a = 1, b = 0;
  } else {
    // Each intermediate value goes through StoreReal, because results are compared for equality:
    // skipping one rounding can tip a later one the other way and change a pixel.
    a = StoreReal((t - App.startBlend) / (App.endBlend - App.startBlend));
    b = StoreReal(1 - a);
  }
  Real sxA = 0, syA = 0, sxB = 0, syB = 0, w = 0;
  for (int i = 1; i <= App.pointCount; ++i) {
    const ControlPoint& p = App.points[i];
    const PointGeometry& g = App.geometry[i];
    // The box's edges are themselves outside. A point whose box misses the pixel adds neither
    // weight nor pull.
    if (!(g.boxLeft < x && x < g.boxRight && g.boxTop < y && y < g.boxBottom)) continue;
    Real fa = 0, fb = 1;
    // Each point has its own time window, apart from the blend window above. fa is the share of
    // its way already gone and fb the share still ahead.
    if (t <= p.startTransl) {
      fa = 0, fb = 1;
    } else if (t >= p.endTransl) {
      fa = 1, fb = 0;
    } else {
      fa = StoreReal((t - p.startTransl) / (p.endTransl - p.startTransl));
      fb = StoreReal(1 - fa);
    }
    const Real d = SegmentDistance(p, g, x, y);
    Real weight = 0;
    // The index is the truncated share plus one: distance 10 at radius 20 gives 100 and so entry
    // 101. As d is below the radius, the index cannot pass 200, the table's last entry. A radius
    // of 0 or less never gets here, so there is no division by zero.
    if (p.radius > d) weight = App.falloff[static_cast<size_t>(TruncInt(d / p.radius * 200)) + 1];
    const Real vx = StoreReal((p.endX - p.startX) * weight);
    const Real vy = StoreReal((p.endY - p.startY) * weight);
    w = StoreReal(w + weight);
    sxA = StoreReal(sxA + fa * vx);
    syA = StoreReal(syA + fa * vy);
    sxB = StoreReal(sxB + fb * vx);
    syB = StoreReal(syB + fb * vy);
  }
  // Dividing by the summed weights makes the pull a weighted mean. With a single point the weight
  // cancels out, so its zone moves as a block instead of fading towards the rim. Sums of tiny
  // weight are left undivided, which avoids a huge factor.
  if (w > 0.005L) {
    const Real f = StoreReal(1 / w);
    sxA = StoreReal(sxA * f);
    syA = StoreReal(syA * f);
    sxB = StoreReal(sxB * f);
    syB = StoreReal(syB * f);
  }
  uint8_t rs, gs, bs, re, ge, be;
  // The start picture is read behind the pixel and the end picture ahead of it. For one point with
  // a pull of 10 and fa = 0.3 that is 3 back and 7 ahead, so both readings meet on the same
  // feature.
  SampleStart(static_cast<int32_t>(x - RoundEven(sxA)), static_cast<int32_t>(y - RoundEven(syA)),
              rs, gs, bs);
  SampleEnd(static_cast<int32_t>(x + RoundEven(sxB)), static_cast<int32_t>(y + RoundEven(syB)),
            re, ge, be);
  auto mix = [&](uint8_t vs, uint8_t ve) {
    // a and b are shares of one whole, so the rounded mix of two bytes fits a byte again.
    return static_cast<uint8_t>(RoundEven(vs * b + ve * a));
  };
  return Bgr{mix(bs, be), mix(gs, ge), mix(rs, re)};
}

Bgr StoredPixel(const std::vector<uint8_t>& frame, int col, int row) {
  // Pixels lie row by row, four bytes each, without gaps: in a frame 40 wide, pixel (3, 2) begins
  // at (40 + 2) * 4 = 168.
  const size_t at = (static_cast<size_t>(row - 1) * App.frameWidth + (col - 1)) * 4;
  return Bgr{frame[at], frame[at + 1], frame[at + 2]};
}

// Counts from 0, unlike StoredPixel, so callers subtract 1. n is 1 for the start picture and 2 for
// the end picture.
Bgr SourcePixel(int n, int x, int y) {
  Bgr c{};
  morph_test::PatternPixel(n, x, y, c.b, c.g, c.r);
  return c;
}

// All tests here work on the one global App, which SetUp resets. A test then loads its pictures,
// sets its points and only then calls Frame, which prepares the computation from what it finds
// there.
class Synthesis : public ::testing::Test {
 protected:
  void SetUp() override {
    morph_test::ResetApp();
    morph_test::OpenScreen();
  }

  // Frame k of N computed the program's way, as it lies in the store afterwards.
  std::vector<uint8_t> Frame(int k, int n = 8) {
    App.frameCount = static_cast<uint8_t>(n);
    EXPECT_TRUE(PrepareComputation());
    // Clearing comes between preparing and computing, so a frame left by an earlier call cannot
    // pass for the new one.
    morph_test::ClearFrames(n);
    const Real t = FrameTime(k, n);
    // The engine is given the frame counted from 0, while FrameTime and StoredFrame count from 1:
    // frame 2 is passed as 1.
    SynthesizeFrame(t, static_cast<uint16_t>(k - 1));
    return morph_test::StoredFrame(k);
  }

  // Frame has to run before LiteralPixel, which reads the geometry prepared there. The assertion
  // stops at the first wrong pixel, but it leaves only this helper; a caller that loops has to ask
  // for the failure itself.
  void ExpectLiteral(int k, int n = 8) {
    const std::vector<uint8_t> frame = Frame(k, n);
    const Real t = FrameTime(k, n);
    for (int row = 1; row <= App.frameHeight; ++row)
      for (int col = 1; col <= App.frameWidth; ++col)
        ASSERT_EQ(StoredPixel(frame, col, row), LiteralPixel(t, col, row))
            << "frame " << k << " pixel " << col << ", " << row;
  }
};

// The 201 entries follow a quarter of a cosine: 1 at entry 0, the cosine of 45 degrees at entry
// 100 and 0 at entry 200, give or take a rounding residue.
TEST(FalloffTable, FallsFromOneToZeroAsACosine) {
  morph_test::ResetApp();
  EXPECT_EQ(App.falloff[0], 1.0L);
  EXPECT_LT(std::fabs(App.falloff[200]), 1e-18L);
  EXPECT_EQ(App.falloff[100], StoreReal(std::sqrt(0.5L)));
  // Entries are already rounded to stored form, so rounding them once more must change nothing.
  for (int i = 0; i <= 200; ++i) EXPECT_EQ(App.falloff[i], StoreReal(App.falloff[i]));
}

struct DistanceCase {
  const char* what;
  ControlPoint point;
  int32_t x, y;
  Real distance;
};

class PointDistanceTable : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(PointDistanceTable, MeasuresToTheNearestPointOfTheSegment) {
  const DistanceCase& c = GetParam();
  ControlPoint p = c.point;
  PointGeometry g;
  PreparePointGeometry(p, g);
  const Real d = SegmentDistance(p, g, c.x, c.y);
  EXPECT_NEAR(static_cast<double>(d), static_cast<double>(c.distance), 1e-6) << c.what;
  // The distance must come back already rounded to stored form, since later steps work on exactly
  // this value.
  EXPECT_EQ(d, StoreReal(d)) << c.what;
}

// Before or beyond an end the distance is to that end, between the ends it is to the foot of the
// perpendicular: (10, 20) meets the segment at (15, 15), which is sqrt(50) away. Swapping a
// point's start and end must not change the measure.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointDistanceTable,
    ::testing::Values(
        DistanceCase{"before the left end", MakePoint(10, 10, 20, 20, 30), 0, 0, std::sqrt(200.0L)},
        DistanceCase{"beyond the right end", MakePoint(10, 10, 20, 20, 30), 30, 30, std::sqrt(200.0L)},
        DistanceCase{"foot on the segment", MakePoint(10, 10, 20, 20, 30), 10, 20, std::sqrt(50.0L)},
        DistanceCase{"on the segment", MakePoint(10, 10, 20, 20, 30), 15, 15, 0},
        DistanceCase{"left end is the end position", MakePoint(20, 20, 10, 10, 30), 0, 0,
                     std::sqrt(200.0L)},
        DistanceCase{"right end is the start position", MakePoint(20, 20, 10, 10, 30), 25, 20,
                     std::sqrt(25.0L)},
        DistanceCase{"far from a file's extreme point", MakePoint(-32768, -32768, -32000, -32768, 5),
                     640, 480, std::sqrt(32640.0L * 32640 + 33247.0L * 33247)}));

struct WeightCase {
  Real distance;
  int16_t radius;
  int index;  // falloff index, or -1 for weight 0
};

class PointWeightTable : public ::testing::TestWithParam<WeightCase> {};

TEST_P(PointWeightTable, TakesTheEntryAfterTheTruncatedShare) {
  const WeightCase& c = GetParam();
  // The table is filled locally, so this test does not depend on App.
  FalloffTable falloff{};
  FillFalloff(falloff);
  const Real expected = c.index < 0 ? 0.0L : falloff[static_cast<size_t>(c.index)];
  EXPECT_EQ(PointWeight(c.distance, c.radius, falloff.data()), expected)
      << static_cast<double>(c.distance) << " / " << c.radius;
}

// Distance 0 already takes entry 1, so entry 0 is not used for a weight. 19.89 of 20 is a share of
// 198.9, cut to 198, which gives entry 199. At the radius itself the weight is 0, as it is for a
// radius of 0 or below.
INSTANTIATE_TEST_SUITE_P(Cases, PointWeightTable,
                         ::testing::Values(WeightCase{0, 20, 1}, WeightCase{10, 20, 101},
                                           WeightCase{19.89L, 20, 199}, WeightCase{19.9L, 20, 200},
                                           WeightCase{19.999L, 20, 200}, WeightCase{20, 20, -1},
                                           WeightCase{25, 20, -1}, WeightCase{0, 0, -1},
                                           WeightCase{0, -5, -1}));

// Positions count from 1 and pattern pixels from 0. In a picture 16 wide, position (40, 3) is held
// at column 16 and gives pixel (15, 2).
TEST(Sampling, ClampsPositionsIntoTheImage) {
  morph_test::ResetApp();
  morph_test::LoadPatternPair(16, 12);
  struct Case {
    int32_t x, y;
    int px, py;
  } cases[] = {{1, 1, 0, 0}, {16, 12, 15, 11}, {0, -7, 0, 0}, {40, 3, 15, 2}, {5, 99, 4, 11}};
  for (const Case& c : cases) {
    uint8_t r, g, b;
    SampleStart(c.x, c.y, r, g, b);
    EXPECT_EQ((Bgr{b, g, r}), SourcePixel(1, c.px, c.py)) << c.x << ", " << c.y;
    SampleEnd(c.x, c.y, r, g, b);
    EXPECT_EQ((Bgr{b, g, r}), SourcePixel(2, c.px, c.py)) << c.x << ", " << c.y;
  }
}

TEST_F(Synthesis, WithoutPointsCrossFadesInsideTheBlendWindowOnly) {
  morph_test::LoadPatternPair(40, 30);
  App.pointCount = 0;
  const std::vector<uint8_t> early = Frame(2);  // t = 1/7 <= startBlend: start image alone
  const std::vector<uint8_t> late = Frame(7);   // t = 6/7 >= endBlend: end image alone
  const std::vector<uint8_t> middle = Frame(4);
  // With a blend window of 0.25 to 0.75, frame 4 of 8 has t = 3/7 = 0.4286, which is 0.357 of the
  // way through the window.
  const Real a = StoreReal((FrameTime(4, 8) - 0.25L) / 0.5L);
  EXPECT_NEAR(static_cast<double>(a), 0.357142857, 1e-9);
  const Real b = StoreReal(1 - a);
  for (int row = 1; row <= 30; ++row) {
    for (int col = 1; col <= 40; ++col) {
      const Bgr s = SourcePixel(1, col - 1, row - 1);
      const Bgr e = SourcePixel(2, col - 1, row - 1);
      ASSERT_EQ(StoredPixel(early, col, row), s);
      ASSERT_EQ(StoredPixel(late, col, row), e);
      const Bgr mixed{static_cast<uint8_t>(RoundEven(s.b * b + e.b * a)),
                      static_cast<uint8_t>(RoundEven(s.g * b + e.g * a)),
                      static_cast<uint8_t>(RoundEven(s.r * b + e.r * a))};
      ASSERT_EQ(StoredPixel(middle, col, row), mixed);
    }
  }
}

// A single point's weight cancels in the mean, so the pixels of its zone all move by the same
// amount: half of the pull of 10, that is 5 each way.
TEST_F(Synthesis, OnePointMovesItsWholeZoneByTheShareOfItsSegment) {
  morph_test::LoadPatternPair(120, 100);
  morph_test::SetPoints({MakePoint(50, 50, 60, 60, 20)});
  App.frameCount = 3;
  const std::vector<uint8_t> frame = Frame(2, 3);  // t = 0.5, A = B = 0.5
  PrepareGeometry();
  int displaced = 0;
  for (int row = 1; row <= 100; ++row) {
    for (int col = 1; col <= 120; ++col) {
      const double d = static_cast<double>(SegmentDistance(App.points[1], App.geometry[1], col, row));
      // The zone ends at 19.9 and not at 20: from there the index is 200, where the table is
      // practically 0, while entry 199 is about 0.008 and still above the 0.005 limit. Pixels
      // almost on that line may fall on either side and are left out.
      if (std::fabs(d - 19.9) < 0.01) continue;
      const int shift = d < 19.9 ? 5 : 0;
      displaced += shift != 0;
      uint8_t rs, gs, bs, re, ge, be;
      SampleStart(col - shift, row - shift, rs, gs, bs);
      SampleEnd(col + shift, row + shift, re, ge, be);
      const Bgr expected{static_cast<uint8_t>(RoundEven(bs * 0.5L + be * 0.5L)),
                         static_cast<uint8_t>(RoundEven(gs * 0.5L + ge * 0.5L)),
                         static_cast<uint8_t>(RoundEven(rs * 0.5L + re * 0.5L))};
      ASSERT_EQ(StoredPixel(frame, col, row), expected) << col << ", " << row << " at " << d;
    }
  }
  // The zone covers about 1,800 pixels; the count proves that the comparison was not made on
  // unmoved pixels alone.
  EXPECT_GT(displaced, 1000);
}

TEST_F(Synthesis, OverlappingZonesAverageTheirDisplacements) {
  morph_test::LoadPatternPair(100, 80);
  // Mirror images of each other about x = 50: their pulls cancel across, add along.
  morph_test::SetPoints({MakePoint(40, 40, 44, 44, 20), MakePoint(60, 40, 56, 44, 20)});
  const std::vector<uint8_t> half = Frame(2, 3);  // Fa = Fb = 0.5: shifts of (0, 2)
  for (int row = 38; row <= 46; ++row) {
    uint8_t rs, gs, bs, re, ge, be;
    SampleStart(50, row - 2, rs, gs, bs);
    SampleEnd(50, row + 2, re, ge, be);
    const Bgr expected{static_cast<uint8_t>(RoundEven(bs * 0.5L + be * 0.5L)),
                       static_cast<uint8_t>(RoundEven(gs * 0.5L + ge * 0.5L)),
                       static_cast<uint8_t>(RoundEven(rs * 0.5L + re * 0.5L))};
    EXPECT_EQ(StoredPixel(half, 50, row), expected) << "row " << row;
  }
}

// Every path of the per-pixel steps at once, frame against the literal steps.
struct LiteralCase {
  const char* what;
  int width, height;
  uint8_t displayScale;
  std::vector<ControlPoint> points;
  int frame, frames;
};

class SynthesisLiteral : public Synthesis, public ::testing::WithParamInterface<LiteralCase> {};

TEST_P(SynthesisLiteral, FramesEqualTheStepsTakenOnePixelAtATime) {
  const LiteralCase& c = GetParam();
  morph_test::LoadPatternPair(c.width, c.height, c.displayScale);
  morph_test::SetPoints(c.points);
  ExpectLiteral(c.frame, c.frames);
}

// A fixed seed gives the same points on each run, so a failing case can be repeated. End positions
// lie within 20 pixels of the start and may fall off the picture.
std::vector<ControlPoint> ScatteredPoints(int count, int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i) {
    const int sx = static_cast<int>(random() % width), sy = static_cast<int>(random() % height);
    const int ex = sx + static_cast<int>(random() % 41) - 20;
    const int ey = sy + static_cast<int>(random() % 41) - 20;
    const float st = static_cast<float>(random() % 50) / 100;
    // The added 1 puts the window's end after its start, so the time share is not divided by zero.
    const float et = st + static_cast<float>(random() % 50 + 1) / 100;
    points.push_back(MakePoint(sx, sy, ex, ey, 5 + static_cast<int>(random() % 40), st, et));
  }
  return points;
}

// The halfway case uses odd pulls, 7 and 9 for one point, so at t = 0.5 the shifts land on 3.5 and
// 4.5 and the rounding of halves decides the pixel. The file-sized case includes radii of 0 and
// -8, whose points must add no weight.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthesisLiteral,
    ::testing::Values(
        LiteralCase{"many overlapping points with their own time windows", 96, 72, 1,
                    ScatteredPoints(40, 96, 72, 3), 4, 8},
        LiteralCase{"pulls beyond the image border are clamped", 64, 48, 1,
                    {MakePoint(2, 3, 30, 40, 25), MakePoint(60, 45, 20, 2, 30)}, 3, 5},
        LiteralCase{"divisor 2 samples every second source pixel", 96, 72, 2,
                    ScatteredPoints(12, 96, 72, 5), 5, 8},
        LiteralCase{"divisor 3 on a size that does not divide", 100, 70, 3,
                    ScatteredPoints(12, 100, 70, 9), 2, 3},
        LiteralCase{"divisor 0 computes as divisor 1", 48, 36, 0, ScatteredPoints(6, 48, 36, 11), 3,
                    4},
        LiteralCase{"halfway displacements at t = 0.5 (odd pulls, one and two zones)", 64, 48, 1,
                    {MakePoint(20, 20, 27, 29, 15), MakePoint(30, 24, 25, 13, 12),
                     MakePoint(44, 30, 47, 35, 10)},
                    2, 3},
        LiteralCase{"points with file-sized values", 64, 48, 1,
                    {MakePoint(-32768, 20, 32767, 30, 32767), MakePoint(10, 10, 12, 14, 0),
                     MakePoint(30, 30, 34, 20, -8), MakePoint(32767, 32767, 32767, 32767, 100)},
                    2, 3}));

struct KeyFrameCase {
  uint8_t displayScale;
  int width, height;
};

class KeyFrames : public Synthesis, public ::testing::WithParamInterface<KeyFrameCase> {};

TEST_P(KeyFrames, HoldTheSourcePixelsAtTheFrameSize) {
  const KeyFrameCase& c = GetParam();
  morph_test::LoadPatternPair(c.width, c.height, c.displayScale);
  App.frameCount = 6;
  ASSERT_TRUE(PrepareComputation());
  morph_test::ClearFrames(6);
  // Argument 1 fills the first frame and 2 the last one, which is frame 6 here.
  StoreKeyFrame(1);
  StoreKeyFrame(2);
  const int s = c.displayScale == 0 ? 1 : c.displayScale;
  const std::vector<uint8_t> first = morph_test::StoredFrame(1);
  const std::vector<uint8_t> last = morph_test::StoredFrame(6);
  for (int row = 1; row <= App.frameHeight; ++row) {
    for (int col = 1; col <= App.frameWidth; ++col) {
      // With divisor 2, frame column 1 shows source column 1 counted from 0, the second one: the
      // last pixel of each group is taken, not the first.
      ASSERT_EQ(StoredPixel(first, col, row), SourcePixel(1, s * col - 1, s * row - 1));
      ASSERT_EQ(StoredPixel(last, col, row), SourcePixel(2, s * col - 1, s * row - 1));
    }
  }
  EXPECT_EQ(first[3], 0);  // the screen's fourth byte
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyFrames,
                         ::testing::Values(KeyFrameCase{1, 32, 20}, KeyFrameCase{2, 320, 241},
                                           KeyFrameCase{0, 24, 10},
                                           KeyFrameCase{1, 640, 480}));

// The point pulls 30 pixels each way close to the lower right corner, so displaced pixels reach
// the end of the largest frame.
TEST_F(Synthesis, FramesAsLargeAsTheScreenAreStoredWhole) {
  morph_test::LoadPatternPair(640, 480);
  morph_test::SetPoints({MakePoint(600, 440, 630, 470, 40)});
  ExpectLiteral(2, 3);
}

TEST_F(Synthesis, DrawsOnePixelRightAndDownOfTheFrameOffsets) {
  morph_test::LoadPatternPair(320, 240);
  morph_test::SetPoints({MakePoint(10, 10, 20, 20, 10)});
  // The black screen is what the two checks outside the frame are compared with, so it has to be
  // cleared before the frame is drawn.
  ClearScreen();
  Frame(2, 8);
  // The frame is centred on a 640 x 480 screen: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120.
  EXPECT_EQ(App.frameOffsetX, 160);
  EXPECT_EQ(App.frameOffsetY, 120);
  uint8_t b, g, r;
  // Column 160 is the offset itself and must stay black; frame pixel (1, 1) appears at (161, 121)
  // and (320, 240) at (480, 360).
  GetPixel(160, 200, b, g, r);
  EXPECT_EQ(b | g | r, 0);
  GetPixel(200, 120, b, g, r);
  EXPECT_EQ(b | g | r, 0);
  const Bgr expected = LiteralPixel(FrameTime(2, 8), 1, 1);
  GetPixel(161, 121, b, g, r);
  EXPECT_EQ((Bgr{b, g, r}), expected);
  const Bgr corner = LiteralPixel(FrameTime(2, 8), 320, 240);
  GetPixel(480, 360, b, g, r);
  EXPECT_EQ((Bgr{b, g, r}), corner);
}

}  // namespace

namespace {

// Random projects of every kind, frame against the literal steps: sizes, divisors, frame
// counts, time windows, blend windows, pulls and radii, including pulls beyond the border.
TEST_F(Synthesis, RandomProjectsMatchTheLiteralSteps) {
  // The environment variable sets the number of rounds, for longer runs by hand. A value that is
  // not a number counts as 0, and then no round is run.
  const char* rounds = std::getenv("QV_SYNTHESIS_ROUNDS");
  const int count = rounds != nullptr ? std::atoi(rounds) : 25;
  // The seed is fixed, so the round named in a failure can be reached again with the same build; a
  // larger count only adds rounds after the same first ones.
  std::mt19937 random(20261222);
  for (int round = 0; round < count; ++round) {
    // Widths are the multiples of 4 from 16 to 64, heights run from 8 to 47.
    const int width = 4 * static_cast<int>(4 + random() % 13);
    const int height = static_cast<int>(8 + random() % 40);
    morph_test::LoadPatternPair(width, height, static_cast<uint8_t>(random() % 4));
    std::vector<ControlPoint> points;
    const int pointCount = static_cast<int>(1 + random() % 30);
    for (int i = 0; i < pointCount; ++i) {
      // Start positions reach up to 10 pixels beyond each side of the picture.
      const int sx = static_cast<int>(random() % (width + 20)) - 10;
      const int sy = static_cast<int>(random() % (height + 20)) - 10;
      // About one point in four may pull as far as 200 pixels, well beyond these small pictures,
      // so the clamping of samples is exercised too.
      const int reach = random() % 4 == 0 ? 200 : 30;
      const float st = random() % 3 == 0 ? 0.0f : static_cast<float>(random() % 600) / 1000;
      // The end is either 1 or at least a thousandth after the start, and the start stays below
      // 0.6, so no window is empty.
      const float et = random() % 3 == 0 ? 1.0f : st + static_cast<float>(random() % 400 + 1) / 1000;
      points.push_back(MakePoint(sx, sy, sx + static_cast<int>(random() % (2 * reach + 1)) - reach,
                                 sy + static_cast<int>(random() % (2 * reach + 1)) - reach,
                                 static_cast<int>(random() % 60), st, et));
    }
    morph_test::SetPoints(points);
    const int start = static_cast<int>(random() % 999);
    App.startBlend = StoreReal(start / 1000.0L);
    // The end lies between start + 1 and 1000 thousandths, so the blend window has a width and
    // does not pass 1.
    App.endBlend = StoreReal((start + 1 + static_cast<int>(random() % (1000 - start))) / 1000.0L);
    const int n = static_cast<int>(3 + random() % 12);
    // k runs from 2 to n - 1, the frames between the two key frames; with n = 3 it can only be 2.
    const int k = static_cast<int>(2 + random() % (n - 2));
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectLiteral(k, n);
    // A fatal failure in ExpectLiteral returns from that helper only. Without this check the loop
    // would go on and bury the first failure under later ones.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
