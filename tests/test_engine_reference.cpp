// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of qvelor-render, on one thread and on all, against the plain computation of
// reference_morph.h, byte for byte. QV_ENGINE_SOAK=N adds N more seeded random projects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "reference_morph.h"
#include "support/run_program.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A project as its file holds it: every field a raw word.
struct RawPoint {
  uint16_t startX, startY, endX, endY, startTransl, endTransl, radius;
};

struct RawProject {
  std::vector<RawPoint> points;
  uint16_t frameCount = 8, displayScale = 1, startBlend = 2500, endBlend = 7500;
};

// The renderer under test: the native one, or another build in its place (the wasm one under
// node, scripts/web-test.sh).
std::string RenderBinary() {
  const char* other = std::getenv("QV_TEST_QVELOR_RENDER");
  return other != nullptr && *other != '\0' ? other : QVELOR_RENDER_BINARY;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t GetLe(const Bytes& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

Bytes ImageFile(const reference::Image& image) {
  reference::Frame f{image.width, image.height, image.bgr};
  return reference::FrameFile(f);
}

// A 24-bit bottom-up file with the 54-byte header, as the sample pair is.
reference::Image ReadImage(const fs::path& path) {
  const Bytes b = ReadFile(path);
  reference::Image image;
  image.width = static_cast<int>(GetLe(b, 18, 4));
  image.height = static_cast<int>(GetLe(b, 22, 4));
  const size_t rowBytes = static_cast<size_t>(image.width) * 3;
  const size_t stride = (rowBytes + 3) / 4 * 4;
  const size_t offset = GetLe(b, 10, 4);
  for (int row = 0; row < image.height; ++row) {
    const uint8_t* line = &b[offset + stride * static_cast<size_t>(image.height - 1 - row)];
    image.bgr.insert(image.bgr.end(), line, line + rowBytes);
  }
  return image;
}

reference::Image NoiseImage(std::mt19937& rng, int width, int height) {
  reference::Image image{width, height, {}};
  // Smooth gradients with noise on top, so that displacements and cross-fades show.
  const int phase = static_cast<int>(rng() % 256);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.bgr.push_back(static_cast<uint8_t>(x * 7 + phase + rng() % 8));
      image.bgr.push_back(static_cast<uint8_t>(y * 5 + rng() % 16));
      image.bgr.push_back(static_cast<uint8_t>(rng()));
    }
  }
  return image;
}

// Every pixel twice in both directions.
reference::Image Doubled(const reference::Image& in) {
  reference::Image out{in.width * 2, in.height * 2, {}};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* px = &in.bgr[static_cast<size_t>(((y / 2) * in.width + x / 2) * 3)];
      out.bgr.insert(out.bgr.end(), px, px + 3);
    }
  }
  return out;
}

Bytes ProjectFile(const RawProject& p) {
  Bytes b = {'Q', 'u', 'i', 'n', 't', 'a', 'v', 'e', 'l', 'o', 'r', 'n', 1};
  // Names that lead nowhere, so the tool takes the pictures from the project's folder.
  for (std::string name : {"C:\\NOWHERE\\START.BMP", "C:\\NOWHERE\\END.BMP"}) {
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
  }
  reference::PutLe(b, static_cast<uint32_t>(p.points.size()), 2);
  for (const RawPoint& q : p.points) {
    for (uint16_t v : {q.startX, q.startY, q.endX, q.endY, q.startTransl, q.endTransl, q.radius}) {
      reference::PutLe(b, v, 2);
    }
  }
  for (uint16_t v : {p.frameCount, p.displayScale, p.startBlend, p.endBlend}) reference::PutLe(b, v, 2);
  return b;
}

std::vector<reference::Point> Points(const RawProject& p) {
  std::vector<reference::Point> points;
  for (const RawPoint& q : p.points) {
    reference::Point r;
    r.startX = static_cast<int16_t>(q.startX);
    r.startY = static_cast<int16_t>(q.startY);
    r.endX = static_cast<int16_t>(q.endX);
    r.endY = static_cast<int16_t>(q.endY);
    r.startTransl = reference::TranslFromWord(q.startTransl);
    r.endTransl = reference::TranslFromWord(q.endTransl);
    r.radius = static_cast<int16_t>(q.radius);
    points.push_back(r);
  }
  return points;
}

std::string FrameName(int k) { return "frame" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".bmp"; }

uint16_t Word(int v) { return static_cast<uint16_t>(v); }

RawPoint MakePoint(int sx, int sy, int ex, int ey, int radius, int st = 0, int et = 10000) {
  return {Word(sx), Word(sy), Word(ex), Word(ey), Word(st), Word(et), Word(radius)};
}

// Renders the project with the given thread count and compares every frame file with the
// reference; returns false (with the failures reported) at the first difference.
void ExpectFramesMatch(const std::string& label, const reference::Image& start, const reference::Image& end,
                       const RawProject& project) {
  SCOPED_TRACE(label);
  const fs::path dir = MakeTempDir();
  WriteFile(dir / "START.BMP", ImageFile(start));
  WriteFile(dir / "END.BMP", ImageFile(end));
  WriteFile(dir / "p.qvx", ProjectFile(project));
  const reference::Options options = reference::OptionsFromWords(project.frameCount, project.displayScale,
                                                                  project.startBlend, project.endBlend);
  if (reference::FrameSide(start.width, options.displayScale) == 0 ||
      reference::FrameSide(start.height, options.displayScale) == 0) {
    // A divisor larger than the picture leaves nothing to compute: refused, nothing written.
    const RunResult r = RunCommand({RenderBinary(), (dir / "p.qvx").string(), "--quiet"}, {}, dir.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("size divisor"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / FrameName(1)));
    return;
  }
  const std::vector<reference::Frame> frames = reference::Sequence(start, end, Points(project), options);

  for (const char* threads : {"1", "0"}) {
    const fs::path out = dir / (std::string("t") + threads);
    fs::create_directory(out);
    std::vector<std::string> argv = {RenderBinary(), (dir / "p.qvx").string(), "-o", out.string(), "--quiet"};
    if (std::string(threads) == "1") argv.insert(argv.end(), {"--threads", "1"});
    const RunResult r = RunCommand(argv, {}, dir.string());
    ASSERT_EQ(r.exitCode, 0) << "threads " << threads << ": " << r.err;
    for (size_t k = 1; k <= frames.size(); ++k) {
      const Bytes got = ReadFile(out / FrameName(static_cast<int>(k)));
      const Bytes want = reference::FrameFile(frames[k - 1]);
      if (got == want) continue;
      size_t at = 0;
      while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
      const long pixel = (static_cast<long>(at) - 54) / 3;  // rough, ignores padding
      ADD_FAILURE() << "threads " << threads << ", frame " << k << " of " << frames.size() << ": sizes "
                    << got.size() << "/" << want.size() << ", first difference at byte " << at
                    << " (about pixel " << pixel << " from the bottom left)";
      return;
    }
    EXPECT_FALSE(fs::exists(out / FrameName(static_cast<int>(frames.size()) + 1)));
  }
}

// A random project over a w x h pair: points inside and outside the picture, coincident ends,
// tiny, huge, zero and negative radii, time windows collapsed or reversed, blend windows at
// their limits or out of range.
RawProject RandomProject(std::mt19937& rng, int width, int height, int maxPoints, int maxFrames) {
  auto pick = [&](int low, int high) { return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)); };
  RawProject p;
  const int count = pick(1, maxPoints);
  for (int i = 0; i < count; ++i) {
    RawPoint q{};
    const int sx = pick(-width / 2, width + width / 2), sy = pick(-height / 2, height + height / 2);
    int ex = sx + pick(-width / 3, width / 3), ey = sy + pick(-height / 3, height / 3);
    switch (pick(0, 5)) {
      case 0: ex = sx; ey = sy; break;   // coincident
      case 1: ex = sx; break;            // vertical
      case 2: ey = sy; break;            // horizontal
      default: break;
    }
    int radius = pick(1, std::max(width, height));
    switch (pick(0, 9)) {
      case 0: radius = 0; break;
      case 1: radius = -pick(1, 50); break;
      case 2: radius = pick(1000, 32767); break;
      default: break;
    }
    int st = pick(0, 10000), et = pick(0, 10000);
    switch (pick(0, 5)) {
      case 0: st = 0; et = 10000; break;
      case 1: et = st; break;
      case 2: std::swap(st, et); break;
      default: if (st > et) std::swap(st, et); break;
    }
    q = MakePoint(sx, sy, ex, ey, radius, st, et);
    p.points.push_back(q);
  }
  p.frameCount = Word(pick(3, maxFrames));
  p.displayScale = Word(pick(0, 3));
  switch (pick(0, 5)) {
    case 0: p.startBlend = 0; p.endBlend = 10000; break;
    case 1: p.startBlend = 5000; p.endBlend = 5000; break;  // refused: the defaults
    case 2: p.startBlend = Word(pick(0, 9999)); p.endBlend = Word(p.startBlend + 1); break;
    case 3: p.startBlend = 9000; p.endBlend = 20000; break;   // refused: the defaults
    default: {
      const int a = pick(0, 10000), b = pick(0, 10000);
      p.startBlend = Word(std::min(a, b));
      p.endBlend = Word(std::max(a, b));
    }
  }
  return p;
}

void RandomProjects(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    const int width = 4 * static_cast<int>(1 + rng() % 16);
    const int height = static_cast<int>(1 + rng() % 48);
    const reference::Image start = NoiseImage(rng, width, height);
    const reference::Image end = NoiseImage(rng, width, height);
    const RawProject p = RandomProject(rng, width, height, 12, 12);
    ExpectFramesMatch("seed " + std::to_string(seed) + " project " + std::to_string(i) + " (" +
                          std::to_string(width) + " x " + std::to_string(height) + ")",
                      start, end, p);
    if (::testing::Test::HasFailure()) return;
  }
}

reference::Image Asset(const char* name) { return ReadImage(fs::path(QV_SOURCE_DIR) / "assets" / name); }

}  // namespace

TEST(EngineReference, SmallRandomProjects) { RandomProjects(20261222, 12); }

TEST(EngineReference, SamplePairAtEveryDivisor) {
  const reference::Image face = Asset("FACE.BMP");
  const reference::Image cat = Asset("CAT.BMP");
  RawProject p;
  p.points = {MakePoint(100, 90, 110, 100, 40), MakePoint(210, 95, 200, 80, 35, 2000, 8000),
              MakePoint(160, 170, 160, 185, 50, 0, 5000), MakePoint(150, 160, 175, 160, 30, 5000, 10000),
              MakePoint(60, 60, 60, 60, 25), MakePoint(300, 230, 330, 260, 60)};
  p.frameCount = 4;
  for (uint16_t scale : {0, 1, 2, 3}) {
    p.displayScale = scale;
    ExpectFramesMatch("divisor " + std::to_string(scale), face, cat, p);
  }
}

// The whole screen: the frame's last column and row lie at the screen's edge.
TEST(EngineReference, FullScreenFrame) {
  const reference::Image face = Doubled(Asset("FACE.BMP"));
  const reference::Image cat = Doubled(Asset("CAT.BMP"));
  std::mt19937 rng(7);
  RawProject p;
  for (int i = 0; i < 20; ++i) {
    const int x = static_cast<int>(rng() % 640), y = static_cast<int>(rng() % 480);
    p.points.push_back(MakePoint(x, y, x + static_cast<int>(rng() % 81) - 40, y + static_cast<int>(rng() % 81) - 40, 40));
  }
  p.points.push_back(MakePoint(639, 479, 600, 470, 60));
  p.frameCount = 3;
  ExpectFramesMatch("640 x 480", face, cat, p);
}

// Values a file can hold but the dialogs never give: the box edges, end + 1, the squares and
// the displacements leave 16 bits.
TEST(EngineReference, ExtremeWords) {
  const struct {
    const char* label;
    int width, height;
    std::vector<RawPoint> points;
  } cases[] = {
      {"far corners", 24, 16, {MakePoint(-32768, -32768, 32767, 32767, 32767)}},
      {"end at 32767 nudged", 24, 16, {MakePoint(32767, 32767, 32767, 32767, 32767), MakePoint(5, 5, 12, 9, 10)}},
      // Reaches the picture with a weight above the threshold: the direction of the nudge shows.
      {"nudged at the word's edge, in reach", 640, 2, {MakePoint(32767, 0, 32767, 5, 32767)}},
      {"nudged at the word's lower edge", 640, 2, {MakePoint(-32100, 1, -32100, 1, 32767)}},
      {"huge radius near", 24, 16, {MakePoint(10, 8, 14, 3, 32767), MakePoint(3, 3, 20, 12, 32000)}},
      {"zero and negative radius", 24, 16,
       {MakePoint(10, 8, 14, 3, 0), MakePoint(3, 3, 20, 12, -5), MakePoint(4, 4, 6, 6, 8)}},
      {"long pull inside", 24, 16, {MakePoint(12, 8, -30000, 30000, 20)}},
  };
  std::mt19937 rng(3);
  for (const auto& c : cases) {
    const reference::Image start = NoiseImage(rng, c.width, c.height);
    const reference::Image end = NoiseImage(rng, c.width, c.height);
    RawProject p;
    p.points = c.points;
    p.frameCount = 5;
    ExpectFramesMatch(c.label, start, end, p);
  }
}

// The frame count at its limits and beyond them, the blend window at its limits, and time
// windows that collapse.
TEST(EngineReference, OptionLimits) {
  std::mt19937 rng(11);
  const reference::Image start = NoiseImage(rng, 16, 12);
  const reference::Image end = NoiseImage(rng, 16, 12);
  const struct {
    uint16_t frames, scale, startBlend, endBlend;
  } cases[] = {{3, 1, 0, 10000}, {100, 1, 2500, 7500}, {0, 1, 2500, 7500}, {255, 2, 2500, 7500},
               {7, 0, 5000, 5000}, {7, 1, 0, 1}, {7, 1, 9999, 10000}, {7, 1, 7500, 2500}, {7, 4, 0, 65535}};
  for (const auto& c : cases) {
    RawProject p;
    p.points = {MakePoint(4, 4, 10, 8, 9, 3000, 3000), MakePoint(8, 2, 3, 9, 7, 0, 10000),
                MakePoint(6, 6, 6, 6, 5, 8000, 2000), MakePoint(12, 10, 2, 1, 6, 10000, 10000)};
    p.frameCount = c.frames;
    p.displayScale = c.scale;
    p.startBlend = c.startBlend;
    p.endBlend = c.endBlend;
    ExpectFramesMatch("frames " + std::to_string(c.frames) + " divisor " + std::to_string(c.scale) + " blend " +
                          std::to_string(c.startBlend) + ".." + std::to_string(c.endBlend),
                      start, end, p);
  }
}

// At t = 0.5 odd pulls give displacement sums that sit on a half up to the last bits of the
// stored steps, and A = B = 0.5 puts every colour with an odd sum on a half: Round must come
// out of the stored steps, not of an estimate.
TEST(EngineReference, SumsAndColoursOnHalves) {
  std::mt19937 rng(5);
  const reference::Image start = NoiseImage(rng, 48, 32);
  const reference::Image end = NoiseImage(rng, 48, 32);
  RawProject p;
  for (int i = 0; i < 24; ++i) {
    const int x = static_cast<int>(rng() % 48), y = static_cast<int>(rng() % 32);
    const int dx = 2 * static_cast<int>(rng() % 5) - 3, dy = 2 * static_cast<int>(rng() % 5) - 5;
    p.points.push_back(MakePoint(x, y, x + dx, y + dy, 3 + static_cast<int>(rng() % 20)));
  }
  p.points.push_back(MakePoint(20, 10, 21, 11, 40, 2500, 7500));  // Fa = 0.5 from its own window
  for (uint16_t frames : {3, 5}) {
    p.frameCount = frames;
    ExpectFramesMatch(std::to_string(frames) + " frames", start, end, p);
  }
}

TEST(EngineReference, Soak) {
  const char* value = std::getenv("QV_ENGINE_SOAK");
  if (value == nullptr || std::atoi(value) <= 0) GTEST_SKIP() << "set QV_ENGINE_SOAK=N for N more random projects";
  RandomProjects(static_cast<uint32_t>(std::atoi(value)) * 7919u, std::atoi(value));
}
