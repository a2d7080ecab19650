// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A deliberately plain, slow computation of a morph sequence, written apart from the engine so
// that the engine's frames can be checked against it byte for byte. Every value the engine
// stores goes through StoreReal; every formula between two stored values is evaluated in long
// double, left to right, one operation at a time. Values from a project file may be anything a
// word holds, so positions, boxes and squares are carried in 64 bits here; for values that fit
// 16 bits the results are those of 16-bit arithmetic.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// The 6-byte real: 40-bit significand with its hidden bit, to nearest with halves away from
// zero, anything below the smallest normal (2^-128) becomes 0.
inline long double StoreReal(long double x) {
  if (x == 0.0L || !std::isfinite(x)) return x;
  int exponent = 0;
  const long double mantissa = std::frexp(x, &exponent);  // 0.5 <= |mantissa| < 1
  const long double scaled = std::ldexp(std::fabs(mantissa), 40);  // exact: 64-bit significand
  const long double rounded = std::floor(scaled + 0.5L);           // exact as well
  long double r = std::ldexp(rounded, exponent - 40);
  if (r < std::ldexp(1.0L, -128)) return 0.0L;
  return mantissa < 0 ? -r : r;
}

// Halves to the even neighbour.
inline int64_t RoundEven(long double x) {
  const long double below = std::floor(x);
  const long double rest = x - below;
  int64_t n = static_cast<int64_t>(below);
  if (rest > 0.5L) return n + 1;
  if (rest < 0.5L) return n;
  return (n % 2 == 0) ? n : n + 1;
}

inline int64_t Trunc(long double x) { return static_cast<int64_t>(std::trunc(x)); }

// falloff[0 ... 200], stored.
inline const std::vector<long double>& Falloff() {
  static const std::vector<long double> table = [] {
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<long double> t(201);
    for (int i = 0; i <= 200; ++i) t[i] = StoreReal(std::cos(static_cast<long double>(i) * pi / 400.0L));
    return t;
  }();
  return table;
}

// Top row first, 3 bytes (blue, green, red) per pixel, no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
};

// A control point as the project file gives it: 16-bit coordinates and radius, the time window
// as the single-precision values the reader makes of the scaled words.
struct Point {
  int64_t startX = 0, startY = 0, endX = 0, endY = 0;
  float startTransl = 0.0f, endTransl = 1.0f;
  int64_t radius = 0;
};

// The options as the program uses them after reading: frame count 3 ... 100, divisor >= 1,
// 0 <= startBlend < endBlend <= 1, both stored reals.
struct Options {
  int frameCount = 8;
  int displayScale = 1;
  long double startBlend = 0.25L;
  long double endBlend = 0.75L;
};

// The scaled word of a time window field, as a single (formed in long double, then narrowed).
inline float TranslFromWord(uint16_t word) { return static_cast<float>(static_cast<long double>(word) / 10000.0L); }
inline long double BlendFromWord(uint16_t word) { return StoreReal(static_cast<long double>(word) / 10000.0L); }

// The options of a project file brought into the options dialog's ranges, as the reader does.
inline Options OptionsFromWords(uint16_t frameWord, uint16_t scaleWord, uint16_t startWord, uint16_t endWord) {
  Options o;
  const int frames = frameWord & 0xFF;
  o.frameCount = frames < 3 ? 3 : (frames > 100 ? 100 : frames);
  const int scale = scaleWord & 0xFF;
  o.displayScale = scale == 0 ? 1 : scale;
  const long double start = BlendFromWord(startWord);
  const long double end = BlendFromWord(endWord);
  if (0.0L <= start && start < end && end <= 1.0L) {
    o.startBlend = start;
    o.endBlend = end;
  }
  return o;
}

struct Geometry {
  long double slope = 0, normalSlope = 0, slopeDiff = 0, intercept = 0;
  int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  int64_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
  int leftEnd = 1;
};

// A degenerate end moves one pixel right (down), in wide arithmetic: at 32767 the segment ends
// at 32768, never wrapped to -32768.
inline int64_t NudgedEnd(int64_t end) { return end + 1; }

// Nudges degenerate segments and derives the segment data.
inline Geometry PrepareGeometry(Point& p) {
  if (p.startX == p.endX) p.endX = NudgedEnd(p.endX);
  if (p.startY == p.endY) p.endY = NudgedEnd(p.endY);
  Geometry g;
  if (p.startY < p.endY) {
    g.minY = p.startY;
    g.maxY = p.endY;
  } else {
    g.minY = p.endY;
    g.maxY = p.startY;
  }
  if (p.startX < p.endX) {
    g.minX = p.startX;
    g.maxX = p.endX;
    g.leftEnd = 1;
  } else {
    g.minX = p.endX;
    g.maxX = p.startX;
    g.leftEnd = 2;
  }
  g.boxLeft = g.minX - p.radius;
  g.boxTop = g.minY - p.radius;
  g.boxRight = g.maxX + p.radius;
  g.boxBottom = g.maxY + p.radius;
  g.slope = StoreReal(static_cast<long double>(p.endY - p.startY) / static_cast<long double>(p.endX - p.startX));
  g.intercept = StoreReal(static_cast<long double>(p.startY) - g.slope * static_cast<long double>(p.startX));
  g.normalSlope = StoreReal(-1.0L / g.slope);
  g.slopeDiff = StoreReal(g.slope - g.normalSlope);
  return g;
}

inline long double EndDistance(int64_t X, int64_t Y, int64_t ex, int64_t ey) {
  const int64_t dy = Y - ey;
  const int64_t dx = X - ex;
  return std::sqrt(static_cast<long double>(dy * dy + dx * dx));
}

inline long double PointDistance(const Point& p, const Geometry& g, int64_t X, int64_t Y) {
  const long double x = static_cast<long double>(X);
  const long double y = static_cast<long double>(Y);
  const long double k = StoreReal(y - g.normalSlope * x);
  const long double fx = StoreReal((k - g.intercept) / g.slopeDiff);
  long double d;
  if (static_cast<long double>(g.minX) >= fx) {
    d = g.leftEnd == 1 ? EndDistance(X, Y, p.startX, p.startY) : EndDistance(X, Y, p.endX, p.endY);
  } else if (static_cast<long double>(g.maxX) <= fx) {
    d = g.leftEnd == 1 ? EndDistance(X, Y, p.endX, p.endY) : EndDistance(X, Y, p.startX, p.startY);
  } else {
    const long double fy = StoreReal(g.slope * fx + g.intercept);
    const long double ax = x - fx;
    const long double ay = y - fy;
    d = std::sqrt(ax * ax + ay * ay);
  }
  return StoreReal(d);
}

inline int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

// The pixel at (x, y), counted from 1, clamped into the image.
inline const uint8_t* Sample(const Image& image, int64_t x, int64_t y) {
  x = Clamp(x, 1, image.width);
  y = Clamp(y, 1, image.height);
  return &image.bgr[static_cast<size_t>(((y - 1) * image.width + (x - 1)) * 3)];
}

// A frame: frameWidth x frameHeight pixels, top row first, blue, green, red.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
};

inline int FrameSide(int imageSide, int scale) { return scale <= 1 ? imageSide : imageSide / scale; }

inline Frame KeyFrame(const Image& image, int scale) {
  const int s = scale == 0 ? 1 : scale;
  Frame f{FrameSide(image.width, scale), FrameSide(image.height, scale), {}};
  for (int row = 1; row <= f.height; ++row) {
    for (int col = 1; col <= f.width; ++col) {
      const uint8_t* px = Sample(image, int64_t{s} * col, int64_t{s} * row);
      f.bgr.insert(f.bgr.end(), px, px + 3);
    }
  }
  return f;
}

struct Progress {
  long double fa = 0, fb = 1;
};

inline Progress PointProgress(long double t, const Point& p) {
  const long double st = p.startTransl;
  const long double et = p.endTransl;
  if (t <= st) return {0.0L, 1.0L};
  if (t >= et) return {1.0L, 0.0L};
  Progress r;
  r.fa = StoreReal((t - st) / (et - st));
  r.fb = StoreReal(1.0L - r.fa);
  return r;
}

// Frame k (2 ... N - 1) of the sequence, at the stored time t; points already prepared.
inline Frame InBetweenFrame(const Image& start, const Image& end, const std::vector<Point>& points,
                            const std::vector<Geometry>& geometry, const Options& o, long double t) {
  const std::vector<long double>& falloff = Falloff();
  long double a, b;
  if (t <= o.startBlend) {
    a = 0.0L;
    b = 1.0L;
  } else if (t >= o.endBlend) {
    a = 1.0L;
    b = 0.0L;
  } else {
    a = StoreReal((t - o.startBlend) / (o.endBlend - o.startBlend));
    b = StoreReal(1.0L - a);
  }
  std::vector<Progress> progress;
  for (const Point& p : points) progress.push_back(PointProgress(t, p));

  const int s = o.displayScale == 0 ? 1 : o.displayScale;
  Frame f{FrameSide(start.width, o.displayScale), FrameSide(start.height, o.displayScale), {}};
  f.bgr.reserve(static_cast<size_t>(f.width) * f.height * 3);
  for (int row = 1; row <= f.height; ++row) {
    for (int col = 1; col <= f.width; ++col) {
      const int64_t X = int64_t{s} * col;
      const int64_t Y = int64_t{s} * row;
      long double sxA = 0, syA = 0, sxB = 0, syB = 0, W = 0;
      for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const Geometry& g = geometry[i];
        if (!(g.boxLeft < X && X < g.boxRight && g.boxTop < Y && Y < g.boxBottom)) continue;
        const long double d = PointDistance(p, g, X, Y);
        long double w = 0.0L;
        if (static_cast<long double>(p.radius) > d) {
          const int64_t n = Trunc(d / static_cast<long double>(p.radius) * 200.0L);
          w = falloff[static_cast<size_t>(n + 1)];
        }
        const long double vx = StoreReal(static_cast<long double>(p.endX - p.startX) * w);
        const long double vy = StoreReal(static_cast<long double>(p.endY - p.startY) * w);
        W = StoreReal(W + w);
        sxA = StoreReal(sxA + progress[i].fa * vx);
        syA = StoreReal(syA + progress[i].fa * vy);
        sxB = StoreReal(sxB + progress[i].fb * vx);
        syB = StoreReal(syB + progress[i].fb * vy);
      }
      if (W > 0.005L) {
        const long double norm = StoreReal(1.0L / W);
        sxA = StoreReal(sxA * norm);
        syA = StoreReal(syA * norm);
        sxB = StoreReal(sxB * norm);
        syB = StoreReal(syB * norm);
      }
      const uint8_t* ps = Sample(start, X - RoundEven(sxA), Y - RoundEven(syA));
      const uint8_t* pe = Sample(end, X + RoundEven(sxB), Y + RoundEven(syB));
      for (int c = 0; c < 3; ++c) {
        const long double mix = static_cast<long double>(ps[c]) * b + static_cast<long double>(pe[c]) * a;
        f.bgr.push_back(static_cast<uint8_t>(RoundEven(mix)));
      }
    }
  }
  return f;
}

// Every frame 1 ... N of the sequence.
inline std::vector<Frame> Sequence(const Image& start, const Image& end, std::vector<Point> points, const Options& o) {
  std::vector<Geometry> geometry;
  for (Point& p : points) geometry.push_back(PrepareGeometry(p));
  std::vector<Frame> frames;
  frames.push_back(KeyFrame(start, o.displayScale));
  const int n = o.frameCount;
  for (int k = 2; k <= n - 1; ++k) {
    const long double t = StoreReal(static_cast<long double>(k - 1) / static_cast<long double>(n - 1));
    frames.push_back(InBetweenFrame(start, end, points, geometry, o, t));
  }
  frames.push_back(KeyFrame(end, o.displayScale));
  return frames;
}

inline void PutLe(std::vector<uint8_t>& b, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The frame file as the program saves it: 24-bit, 54-byte header, bottom row first, rows padded
// to 4 bytes.
inline std::vector<uint8_t> FrameFile(const Frame& f) {
  const uint32_t rowBytes = static_cast<uint32_t>(f.width) * 3;
  const uint32_t stride = (rowBytes + 3) / 4 * 4;
  const uint32_t pixelBytes = stride * static_cast<uint32_t>(f.height);
  std::vector<uint8_t> b = {'B', 'M'};
  PutLe(b, 54 + pixelBytes, 4);
  PutLe(b, 0, 4);
  PutLe(b, 54, 4);
  PutLe(b, 40, 4);
  PutLe(b, static_cast<uint32_t>(f.width), 4);
  PutLe(b, static_cast<uint32_t>(f.height), 4);
  PutLe(b, 1, 2);
  PutLe(b, 24, 2);
  PutLe(b, 0, 4);
  PutLe(b, pixelBytes, 4);
  b.resize(54, 0);
  for (int row = f.height - 1; row >= 0; --row) {
    const uint8_t* line = &f.bgr[static_cast<size_t>(row) * rowBytes];
    b.insert(b.end(), line, line + rowBytes);
    b.resize(b.size() + (stride - rowBytes), 0);
  }
  return b;
}

}  // namespace reference
