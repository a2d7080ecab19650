// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on its input record alone: two pictures in the test's own memory, points and a
// falloff table of its own, no program state and no frame store. Its frames must equal the
// plain computation of reference_morph.h, byte for byte.
#include "morph/frame_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "morph/frame_render.h"
#include "morph/pixel_rules.h"
#include "morph/worker_pool.h"
#include "reference_morph.h"

namespace {

// Draws two seeded random pictures and twelve random points, hands them to the engine as a
// MorphInput and to reference::Sequence as plain structures, and compares the frames of both. The
// frames come in through the inOrder output, and one of them is then computed again alone through
// PrepareFrameTimes and ComputeFrame. A second suite takes just the colour table that
// PrepareFrameTimes fills and checks it against the weighted sum for each pair of channel values.
// The seed depends on the case alone, so a failing case repeats with the same data.
reference::Image Picture(std::mt19937& rng, int width, int height) {
  reference::Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.bgr.push_back(static_cast<uint8_t>(x * 9 + rng() % 4));
      image.bgr.push_back(static_cast<uint8_t>(y * 7 + rng() % 8));
      image.bgr.push_back(static_cast<uint8_t>(rng()));
    }
  }
  return image;
}

// The picture's rows `padding` bytes apart beyond their pixels, the gaps filled with a
// colour no pixel may take from them.
std::vector<uint8_t> Padded(const reference::Image& image, size_t padding) {
  const size_t rowBytes = static_cast<size_t>(image.width) * 3;
  std::vector<uint8_t> bytes;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = &image.bgr[static_cast<size_t>(y) * rowBytes];
    bytes.insert(bytes.end(), row, row + rowBytes);
    // The last row gets its gap too, so the buffer is height times the stride used in the test: at
    // width 40 and padding 12 each row takes 120 + 12 = 132 bytes.
    bytes.insert(bytes.end(), padding, 0xEE);
  }
  return bytes;
}

struct RecordCase {
  const char* what;
  int width, height, scale, frames;
  bool ownWindows;  // each point its own time window, else one for all
  size_t padding;   // bytes between the rows beyond their pixels
  int threads;      // 0: one per core
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.what; }

class EngineRecord : public ::testing::TestWithParam<RecordCase> {
 protected:
  // The thread count outlives a test, so it goes back to one per core here, which also runs when
  // an ASSERT has ended the test early.
  void TearDown() override { SetEngineThreads(0); }
};

TEST_P(EngineRecord, ComputesTheReferenceFramesFromTheRecordAlone) {
  const RecordCase& c = GetParam();
  // Cases of equal width and scale share a seed: the first two both use 48 * 31 + 1 = 1489 and so
  // start from the same pictures.
  std::mt19937 rng(static_cast<unsigned>(c.width * 31 + c.scale));
  const reference::Image start = Picture(rng, c.width, c.height);
  // Both pictures draw from one generator, so the order of these calls and of the point draws
  // below decides the test data.
  const reference::Image end = Picture(rng, c.width, c.height);
  std::vector<reference::Point> expectedPoints;
  std::vector<ControlPoint> points(1);  // [0] unused, as the record numbers points from 1
  for (int i = 0; i < 12; ++i) {
    reference::Point p;
    p.startX = static_cast<int>(rng() % c.width);
    p.startY = static_cast<int>(rng() % c.height);
    // The end lies up to 15 pixels from the start either way, so it may fall outside the picture.
    p.endX = p.startX + static_cast<int>(rng() % 31) - 15;
    p.endY = p.startY + static_cast<int>(rng() % 31) - 15;
    p.radius = 6 + static_cast<int>(rng() % 30);
    if (c.ownWindows) {
      p.startTransl = static_cast<float>(rng() % 40) / 100;
      // The window starts at 0 to 0.39 and lasts 0.10 to 0.59, so it is never empty and closes
      // before 1.
      p.endTransl = p.startTransl + static_cast<float>(rng() % 50 + 10) / 100;
    }
    expectedPoints.push_back(p);
    ControlPoint q;
    // The narrowing loses nothing: with pictures of at most 64 by 50, coordinates stay within -15
    // to 78 and the radius within 6 to 35.
    q.startX = static_cast<int16_t>(p.startX);
    q.startY = static_cast<int16_t>(p.startY);
    q.endX = static_cast<int16_t>(p.endX);
    q.endY = static_cast<int16_t>(p.endY);
    q.radius = static_cast<int16_t>(p.radius);
    q.startTransl = p.startTransl;
    q.endTransl = p.endTransl;
    points.push_back(q);
  }
  std::vector<PointGeometry> geometry(points.size());
  // Takes the point by reference and can move an end that coincides with its start, while
  // expectedPoints keeps the points as drawn.
  for (size_t i = 1; i < points.size(); ++i) PreparePointGeometry(points[i], geometry[i]);
  FalloffTable falloff{};
  FillFalloff(falloff);
  const std::vector<uint8_t> startBytes = Padded(start, c.padding), endBytes = Padded(end, c.padding);
  const size_t stride = static_cast<size_t>(c.width) * 3 + c.padding;

  MorphInput in;
  in.start = ImageView{startBytes.data(), stride, c.width, c.height};
  in.end = ImageView{endBytes.data(), stride, c.width, c.height};
  // These are bare pointers into the vectors, which therefore must neither grow nor go away until
  // the last frame is computed.
  in.points = points.data();
  in.geometry = geometry.data();
  in.pointCount = static_cast<int>(points.size()) - 1;
  in.falloff = falloff.data();
  in.sourceScale = c.scale;
  // The division drops the rest: 44 by 31 at scale 3 gives frames of 14 by 10, leaving two source
  // columns and one row over.
  in.frameWidth = c.width / c.scale;
  in.frameHeight = c.height / c.scale;
  in.frameCount = c.frames;
  in.startBlend = reference::StoreReal(0.2L);
  in.endBlend = reference::StoreReal(0.9L);

  reference::Options options;
  options.frameCount = c.frames;
  options.displayScale = c.scale;
  // Copied from the record after StoreReal, so both sides work with the same rounded limits.
  options.startBlend = in.startBlend;
  options.endBlend = in.endBlend;
  const std::vector<reference::Frame> expected = reference::Sequence(start, end, expectedPoints, options);

  SetEngineThreads(c.threads);
  // Indexed by frame number from 1, with entry 0 left empty; the reference frames count from 0,
  // hence the k - 1 below.
  std::vector<std::vector<uint8_t>> got(static_cast<size_t>(c.frames) + 1);
  RenderOutputs outputs;
  outputs.inOrder = [&](int k, const uint8_t* rows) {
    got[static_cast<size_t>(k)].assign(rows, rows + static_cast<size_t>(in.frameWidth) * in.frameHeight * 4);
    return true;
  };
  ASSERT_TRUE(RenderFrames(in, 1, c.frames, outputs));
  for (int k = 1; k <= c.frames; ++k) {
    const reference::Frame& f = expected[static_cast<size_t>(k) - 1];
    ASSERT_EQ(f.width, in.frameWidth);
    ASSERT_EQ(f.height, in.frameHeight);
    const std::vector<uint8_t>& frame = got[static_cast<size_t>(k)];
    ASSERT_EQ(frame.size(), f.bgr.size() / 3 * 4) << "frame " << k;
    for (size_t pixel = 0; pixel < f.bgr.size() / 3; ++pixel) {
      // The reference has three bytes a pixel and the engine four, of which the last must be 0.
      const uint8_t want[4] = {f.bgr[3 * pixel], f.bgr[3 * pixel + 1], f.bgr[3 * pixel + 2], 0};
      ASSERT_EQ(std::vector<uint8_t>(frame.begin() + 4 * pixel, frame.begin() + 4 * pixel + 4),
                std::vector<uint8_t>(want, want + 4))
          << "frame " << k << ", pixel " << pixel % f.width + 1 << ", " << pixel / f.width + 1;
    }
  }

  // One frame alone, into the caller's buffer, the same as in the sequence.
  const int k = c.frames / 2 + 1;
  FrameTimes times;
  PrepareFrameTimes(in, FrameTime(k, c.frames), static_cast<uint16_t>(k - 1), times);
  // The filler is not 0, so a byte ComputeFrame leaves unwritten shows up, the fourth byte of a
  // pixel included.
  std::vector<uint8_t> alone(got[static_cast<size_t>(k)].size(), 0xAB);
  ComputeFrame(in, times, alone.data());
  EXPECT_EQ(alone, got[static_cast<size_t>(k)]) << "frame " << k << " alone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRecord,
    ::testing::Values(RecordCase{"one time window, one thread", 48, 36, 1, 6, false, 0, 1},
                      RecordCase{"each point its own window, every thread", 48, 36, 1, 7, true, 0, 0},
                      RecordCase{"rows with gaps between them", 40, 30, 1, 5, true, 12, 0},
                      RecordCase{"every second source pixel, gaps", 64, 50, 2, 5, false, 5, 3},
                      RecordCase{"a divisor that leaves a rest", 44, 31, 3, 4, true, 0, 1}));

}  // namespace

namespace {

struct ColourCase {
  const char* what;
  long double t, startBlend, endBlend;
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.what; }

class ColourTable : public ::testing::TestWithParam<ColourCase> {};

// Every pair of channels, so that each lane of the table's fill and its way back to the
// stored steps is checked against the plain mix.
TEST_P(ColourTable, HoldsTheRoundedMixOfEveryPair) {
  const ColourCase& c = GetParam();
  MorphInput in;
  // Without points the table depends on the two blend limits and the time alone, so no pictures or
  // geometry are set.
  in.pointCount = 0;
  in.startBlend = reference::StoreReal(c.startBlend);
  in.endBlend = reference::StoreReal(c.endBlend);
  const long double t = reference::StoreReal(c.t);
  // a weighs the end picture and b the start picture. At or before startBlend these initial values
  // stand; from endBlend on they swap.
  long double a = 0, b = 1;
  if (t >= in.endBlend) {
    a = 1;
    b = 0;
  } else if (t > in.startBlend) {
    a = reference::StoreReal((t - in.startBlend) / (in.endBlend - in.startBlend));
    // Taken from the already rounded a, not from the exact quotient, so the order of the two
    // roundings is part of the expected result.
    b = reference::StoreReal(1.0L - a);
  }
  FrameTimes times;
  PrepareFrameTimes(in, t, 1, times);
  for (int s = 0; s < 256; ++s) {
    for (int e = 0; e < 256; ++e) {
      // With both weights at 0.5, start 0 and end 1 give 0.5, a tie; such pairs show whether the
      // table rounds ties as the reference does.
      const int64_t want = reference::RoundEven(static_cast<long double>(s) * b + static_cast<long double>(e) * a);
      // The start channel picks the row of 256 entries: start 2 and end 5 are at 517.
      ASSERT_EQ(times.colour[static_cast<size_t>(s * 256 + e)], want) << "start " << s << ", end " << e;
    }
  }
}

// The two cases just inside the window have a weight of about 0.0000002 for the other picture;
// even 255 times that rounds away, so the table must equal the one outside the window.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourTable,
    ::testing::Values(ColourCase{"before the blend window", 0.1L, 0.25L, 0.75L},
                      ColourCase{"after it", 0.9L, 0.25L, 0.75L},
                      ColourCase{"halves on every odd sum", 0.5L, 0.25L, 0.75L},
                      ColourCase{"a third", 1.0L / 3, 0.0L, 1.0L},
                      ColourCase{"just inside the window", 0.2500001L, 0.25L, 0.75L},
                      ColourCase{"just before its end", 0.7499999L, 0.25L, 0.75L}));

}  // namespace
