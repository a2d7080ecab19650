// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/frame_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "morph/estimate.h"
#include "morph/pair_weight.h"
#include "morph/pixel_sums.h"
#include "morph/real48.h"
#include "morph/worker_pool.h"

namespace {

// The pixel sums of a whole sequence are kept when they fit this; taller frames find them
// again for every use, so that no picture size can make them a burden.
constexpr size_t SumsCacheBudgetBytes = size_t{64} << 20;
// A row's zone is built for this many bytes of contributions at a time, a few columns of the
// row: however many points reach a row, one thread's zone stays small.
constexpr size_t ZoneBudgetBytes = size_t{512} << 10;

inline int64_t Clamp(int64_t v, int64_t high) {
  if (v < 1) return 1;
  if (v > high) return high;
  return v;
}

// Pixel (x, y) of an image, the position held inside it.
inline const uint8_t* PixelOf(const ImageView& image, int64_t x, int64_t y) {
  const int64_t cx = Clamp(x, image.width);
  const int64_t cy = Clamp(y, image.height);
  return image.pixels + static_cast<size_t>(cy - 1) * image.stride + static_cast<size_t>(cx - 1) * 3;
}

// A pixel of 4 bytes, or of 3; those of 3 are stored as 4 except the row's last, whose fourth
// byte would lie beyond the row: the next pixel's store overwrites it.
template <int PixelBytes>
inline void StorePixel(uint8_t* out, uint32_t pixel, bool lastOfRow) {
  if (PixelBytes == 4 || !lastOfRow) {
    std::memcpy(out, &pixel, 4);
  } else {
    std::memcpy(out, &pixel, 3);
  }
}

// The colour of a frame pixel from its two sample positions.
inline void PutColour(const MorphInput& in, const uint8_t* colour, int64_t xs, int64_t ys,
                      int64_t xe, int64_t ye, uint8_t* out, int pixelBytes) {
  const uint8_t* s = PixelOf(in.start, xs, ys);
  const uint8_t* e = PixelOf(in.end, xe, ye);
  // Assembled first, so that the stores cannot be taken to change the colour table.
  const uint32_t pixel = uint32_t{colour[s[0] * 256 + e[0]]} |
                         uint32_t{colour[s[1] * 256 + e[1]]} << 8 |
                         uint32_t{colour[s[2] * 256 + e[2]]} << 16;
  std::memcpy(out, &pixel, static_cast<size_t>(pixelBytes));
}

// What the pixels of one frame row take from the points when their progress differs: every
// point whose weight is not 0, in point order, with its stored vx and vy. Built for a row
// and a batch of frames, never kept longer.
struct RowZone {
  std::vector<uint32_t> first;  // per column, and one beyond: index of its first contribution
  std::vector<double> scale;    // per column: the stored 1 / W, or 0 when W <= 0.005
  std::vector<double> errorBound;
  std::vector<uint8_t> point;   // per contribution
  std::vector<double> vx;       // stored reals have 40 bits, so a double holds them exactly
  std::vector<double> vy;
};

struct Contribution {
  int32_t col;
  uint8_t point;
  uint8_t n;
};

// What one thread works in.
struct Scratch {
  RowZone zone;
  std::vector<Contribution> contributions;
  std::vector<Real> weightSum;
  std::vector<double> magnitude;
  std::vector<uint32_t> fill;
  std::vector<PixelSum> sums;
  std::vector<uint32_t> runEnds;  // beside sums
  SumsScratch sumsScratch;
};

// One scratch per worker for the whole process: its buffers grow to the largest rows seen and
// are then reused, so that no frame allocates.
// Static: each pool thread keeps its scratch, so that its buffers keep their memory.
std::vector<Scratch>& ThreadScratch() {
  static std::vector<Scratch> scratch;
  return scratch;
}

// The sequence in hand: whether its frames can use the pixel sums, and those kept.
struct SequenceState {
  bool active = false;
  bool sameProgress = false;  // every point has the same time window, so the same progress
  std::unique_ptr<PixelSum[]> sums;
  // Beside each pixel's sums: the column (from 0) where the run of pixels that are all
  // reached, or all not, ends; so that the frames skip the sums of the pixels no point reaches.
  std::unique_ptr<uint32_t[]> runEnds;
  // Per row: 0 not built, 1 being built by one thread, 2 built.
  std::unique_ptr<std::atomic<int>[]> state;
  size_t cachedRows = 0;
  int frameHeight = 0;
};

// One computation runs at a time (EngineBeginSequence ... EngineEndSequence), and what it keeps
// must outlive the single frames it is asked for.
// Static: what the sequence keeps lives from EngineBeginSequence to EngineEndSequence.
SequenceState& Sequence() {
  static SequenceState sequence;
  return sequence;
}

bool SameProgressForAll(const MorphInput& in) {
  for (int i = 2; i <= in.pointCount && i <= MaxPoints; ++i) {
    if (in.points[i].startTransl != in.points[1].startTransl ||
        in.points[i].endTransl != in.points[1].endTransl)
      return false;
  }
  return true;
}

void CollectContributions(const MorphInput& in, int32_t y, int firstCol, int lastCol, std::vector<Contribution>& out) {
  out.clear();
  const int scale = in.sourceScale;
  for (int i = 1; i <= in.pointCount && i <= MaxPoints; ++i) {
    const PointGeometry& g = in.geometry[i];
    if (!(g.boxTop < y && y < g.boxBottom)) continue;
    int first = 0;
    int last = -1;
    BoxColumns(g.boxLeft, g.boxRight, scale, in.frameWidth, first, last);
    first = std::max(first, firstCol);
    last = std::min(last, lastCol);
    for (int col = first; col <= last; ++col) {
      // A weight of 0 adds nothing to any sum, so the point is left out for this pixel.
      const int n = WeightIndex(i, scale * col, y);
      if (n >= 0) out.push_back({col, static_cast<uint8_t>(i), static_cast<uint8_t>(n)});
    }
  }
}

// The zone of columns firstCol ... lastCol of a row; its columns count from firstCol.
// What a zone takes for each point that reaches one of its columns, gathering included.
constexpr size_t ContributionBytes = 2 * sizeof(Contribution) + sizeof(uint8_t) + 2 * sizeof(double);

// The columns of a row that one zone holds: as many as fit ZoneBudgetBytes when every point
// reaches all of them.
int ZoneColumns(const MorphInput& in) {
  const size_t points = static_cast<size_t>(std::clamp(in.pointCount, 1, MaxPoints));
  return static_cast<int>(std::clamp<size_t>(ZoneBudgetBytes / (points * ContributionBytes), 16, 1 << 16));
}

void BuildRowZone(const MorphInput& in, int row, int firstCol, int lastCol, Scratch& s) {
  RowZone& zone = s.zone;
  CollectContributions(in, in.sourceScale * row, firstCol, lastCol, s.contributions);
  const size_t width = static_cast<size_t>(lastCol - firstCol + 1);
  zone.first.assign(width + 1, 0);
  zone.scale.assign(width, 0.0);
  zone.errorBound.assign(width, 0.0);
  // Counting sort by column keeps each column's contributions in point order.
  for (const Contribution& c : s.contributions) ++zone.first[static_cast<size_t>(c.col - firstCol + 1)];
  for (size_t col = 1; col <= width; ++col) zone.first[col] += zone.first[col - 1];
  const size_t count = s.contributions.size();
  zone.point.resize(count);
  zone.vx.resize(count);
  zone.vy.resize(count);
  s.weightSum.assign(width, 0.0L);
  s.magnitude.assign(width, 0.0);
  s.fill.assign(zone.first.begin(), zone.first.end() - 1);
  for (const Contribution& c : s.contributions) {
    const size_t col = static_cast<size_t>(c.col - firstCol);
    const uint32_t at = s.fill[col]++;
    zone.point[at] = c.point;
    zone.vx[at] = PointVx(c.point, c.n);
    zone.vy[at] = PointVy(c.point, c.n);
    s.weightSum[col] = StoreReal(s.weightSum[col] + in.falloff[c.n + 1]);
    s.magnitude[col] += std::fabs(zone.vx[at]) + std::fabs(zone.vy[at]);
  }
  for (size_t col = 0; col < width; ++col) {
    if (s.weightSum[col] > 0.005L)
      zone.scale[col] = static_cast<double>(StoreReal(1.0L / s.weightSum[col]));
    const double f = zone.scale[col] != 0 ? zone.scale[col] : 1.0;
    const double terms = zone.first[col + 1] - zone.first[col];
    zone.errorBound[col] = EstimateErrorBound(terms, f * s.magnitude[col]);
  }
}

void MarkRuns(const PixelSum* sums, size_t width, uint32_t* runEnds) {
  if (width == 0) return;
  runEnds[width - 1] = static_cast<uint32_t>(width);
  for (size_t c = width - 1; c-- > 0;)
    runEnds[c] = sums[c].reached == sums[c + 1].reached ? runEnds[c + 1] : static_cast<uint32_t>(c + 1);
}

// The run ends beside a row's sums from SumsOfRow.
const uint32_t* RunEndsOf(const PixelSum* rowSums, const Scratch& s) {
  if (rowSums == s.sums.data()) return s.runEnds.data();
  const SequenceState& sequence = Sequence();
  return sequence.runEnds.get() + (rowSums - sequence.sums.get());
}

// The sums of a row: kept from an earlier frame, built and kept, or built into the thread's
// scratch (beyond the budget, or while another thread is building the kept ones).
const PixelSum* SumsOfRow(const MorphInput& in, int row, Scratch& s) {
  SequenceState& sequence = Sequence();
  const size_t index = static_cast<size_t>(row) - 1;
  const size_t width = static_cast<size_t>(std::max(in.frameWidth, 0));
  if (sequence.active && index < sequence.cachedRows) {
    std::atomic<int>& state = sequence.state[index];
    PixelSum* kept = sequence.sums.get() + index * width;
    if (state.load(std::memory_order_acquire) == 2) return kept;
    int unbuilt = 0;
    if (state.compare_exchange_strong(unbuilt, 1, std::memory_order_acq_rel)) {
      BuildRowSums(in, row, kept, s.sumsScratch);
      MarkRuns(kept, width, sequence.runEnds.get() + index * width);
      state.store(2, std::memory_order_release);
      return kept;
    }
  }
  s.sums.resize(width);
  s.runEnds.resize(width);
  BuildRowSums(in, row, s.sums.data(), s.sumsScratch);
  MarkRuns(s.sums.data(), width, s.runEnds.data());
  return s.sums.data();
}

// Both exact paths end alike: the four sums scaled by f in stored steps (left alone when f is
// 0), then rounded as the screen path rounds them.
void ScaleAndRound(Real f, Real sxA, Real syA, Real sxB, Real syB, int64_t rounded[4]) {
  if (f != 0) {
    sxA = StoreReal(sxA * f);
    syA = StoreReal(syA * f);
    sxB = StoreReal(sxB * f);
    syB = StoreReal(syB * f);
  }
  rounded[0] = RoundEven(sxA);
  rounded[1] = RoundEven(syA);
  rounded[2] = RoundEven(sxB);
  rounded[3] = RoundEven(syB);
}

// The displacements of one pixel by the steps as stored, every point looked at again: the
// rare pixel whose estimate lies too close to a half.
void ExactPixelDisplacements(const MorphInput& in, const FrameTimes& times, int32_t x, int32_t y,
                             int64_t rounded[4]) {
  Real w = 0, sxA = 0, syA = 0, sxB = 0, syB = 0;
  for (int i = 1; i <= in.pointCount && i <= MaxPoints; ++i) {
    const PointGeometry& g = in.geometry[i];
    if (!(g.boxLeft < x && x < g.boxRight && g.boxTop < y && y < g.boxBottom)) continue;
    const int n = WeightIndex(i, x, y);
    if (n < 0) continue;
    const Real vx = PointVx(i, n), vy = PointVy(i, n);
    const Real fa = times.fa[static_cast<size_t>(i)], fb = times.fb[static_cast<size_t>(i)];
    w = StoreReal(w + in.falloff[n + 1]);
    sxA = StoreReal(sxA + fa * vx);
    syA = StoreReal(syA + fa * vy);
    sxB = StoreReal(sxB + fb * vx);
    syB = StoreReal(syB + fb * vy);
  }
  // A weight sum this small leaves the sums as they are: dividing would only magnify noise.
  ScaleAndRound(w > 0.005L ? StoreReal(1.0L / w) : Real{0}, sxA, syA, sxB, syB, rounded);
}

// Bytes that take their colour from the same position in both images. Out of line, so that
// the table and the rows stay in registers.
[[gnu::noinline]] void DissolveBytes(const uint8_t* __restrict start, const uint8_t* __restrict end,
                                     const uint8_t* __restrict colour, uint8_t* __restrict out, size_t bytes) {
  size_t i = 0;
  for (; i + 4 <= bytes; i += 4) {
    out[i] = colour[size_t{start[i]} << 8 | end[i]];
    out[i + 1] = colour[size_t{start[i + 1]} << 8 | end[i + 1]];
    out[i + 2] = colour[size_t{start[i + 2]} << 8 | end[i + 2]];
    out[i + 3] = colour[size_t{start[i + 3]} << 8 | end[i + 3]];
  }
  for (; i < bytes; ++i) out[i] = colour[size_t{start[i]} << 8 | end[i]];
}

// What a row's reached pixels share, for the pairs in the AVX2 lanes.
struct RowPairs {
  double fa, fb;                  // the progress of every point, start and end
  double x0, y;                   // the first pixel's source position less 1 (from 0)
  double columnStep;              // the source pixels between two columns
  double farX, farY;              // the last position within the images, from 0
  double stride;                  // image row bytes
  const uint8_t* start;
  const uint8_t* end;
};

#if defined(__x86_64__) && defined(__GNUC__)
// Two reached pixels at a time, columns first ... last, the same double steps as the pixel
// loop in SynthesizeRowFromSums lane by lane (sums, roundings and offsets are integers or
// exact products, so the order of the lanes changes nothing). Stops before the first pair
// whose estimates do not settle it, and before a last pixel without a partner; gives back
// the column it stopped at. Offsets must stay below 2^31.
template <int PixelBytes, class ColourOf>
__attribute__((target("avx2"))) int ReachedPairs(const RowPairs& r, const PixelSum* sums, int first, int last,
                                                uint8_t* to, ColourOf colourOf) {
  const __m256d fa = _mm256_set1_pd(r.fa), fb = _mm256_set1_pd(r.fb);
  const __m256d magic = _mm256_set1_pd(0x1.8p52), sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
  const __m256d far = _mm256_set_pd(r.farY, r.farX, r.farY, r.farX);
  const __m256d pitch = _mm256_set_pd(r.stride, 3.0, r.stride, 3.0);
  const double x = r.x0 + r.columnStep * (first - 1);
  __m256d xy = _mm256_set_pd(r.y, x + r.columnStep, r.y, x);
  const __m256d advance = _mm256_set_pd(0.0, 2 * r.columnStep, 0.0, 2 * r.columnStep);
  const uint8_t* const startPixels = r.start;
  const uint8_t* const endPixels = r.end;
  int col = first;
  for (; col < last; col += 2, to += 2 * PixelBytes, xy = _mm256_add_pd(xy, advance)) {
    const PixelSum& p0 = sums[col - 1];
    const PixelSum& p1 = sums[col];
    const __m256d s = _mm256_set_m128d(_mm_loadu_pd(&p1.sumVx), _mm_loadu_pd(&p0.sumVx));
    const __m256d va = _mm256_mul_pd(fa, s), vb = _mm256_mul_pd(fb, s);
    const __m256d na = _mm256_sub_pd(_mm256_add_pd(va, magic), magic);
    const __m256d nb = _mm256_sub_pd(_mm256_add_pd(vb, magic), magic);
    const __m256d off = _mm256_max_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(va, na)), _mm256_andnot_pd(sign, _mm256_sub_pd(vb, nb)));
    const __m256d limit = _mm256_set_m128d(_mm_set1_pd(p1.limit), _mm_set1_pd(p0.limit));
    if (_mm256_movemask_pd(_mm256_cmp_pd(off, limit, _CMP_LT_OQ)) != 15) break;
    const __m256d posA = _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(xy, na), zero), far);
    const __m256d posB = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(xy, nb), zero), far);
    // Per pixel its start and its end offset: x * 3 + y * stride.
    const __m128i offsets = _mm256_cvttpd_epi32(_mm256_hadd_pd(_mm256_mul_pd(posA, pitch), _mm256_mul_pd(posB, pitch)));
    const uint32_t pixel0 = colourOf(startPixels + _mm_cvtsi128_si32(offsets), endPixels + _mm_extract_epi32(offsets, 1));
    const uint32_t pixel1 = colourOf(startPixels + _mm_extract_epi32(offsets, 2), endPixels + _mm_extract_epi32(offsets, 3));
    std::memcpy(to, &pixel0, 4);
    std::memcpy(to + PixelBytes, &pixel1, 4);
  }
  return col;
}

bool PairsInLanes() { return HasAvx2Lanes(); }
#else
template <int PixelBytes, class ColourOf>
int ReachedPairs(const RowPairs&, const PixelSum*, int first, int, uint8_t*, ColourOf) {
  return first;
}
bool PairsInLanes() { return false; }
#endif

// A row from the pixel sums: four products per pixel, the stored steps only where the bound
// leaves a rounding open.
template <int PixelBytes>
void SynthesizeRowFromSums(const MorphInput& in, const FrameTimes& times, const PixelSum* sums,
                           const uint32_t* runEnds, int row, uint8_t* out) {
  const int scale = in.sourceScale;
  const int64_t y = int64_t{scale} * row;
  const uint8_t* colour = times.colour.data();
  const double a = times.faEstimate[1], b = times.fbEstimate[1];
  const bool estimable = times.bounded && times.uniform;
  // The four roundings at once, two by two in the unit's double lanes: each is certain when
  // the estimate lies farther than its bound from a half. Sums beyond 2^30 never are (see
  // BuildRowSums), so the integers fit the lanes' 32-bit conversion.
  const __m128d fa = _mm_set1_pd(a), fb = _mm_set1_pd(b);
  const __m128d magic = _mm_set1_pd(0x1.8p52);
  const __m128d sign = _mm_set1_pd(-0.0);
  // The rounded estimates of a pixel's two displacements, na (start) and nb (end); false when
  // a rounding is not certain and the stored steps must decide.
  auto estimated = [&](const PixelSum& p, __m128d& na, __m128d& nb) __attribute__((always_inline)) {
    const __m128d sums = _mm_loadu_pd(&p.sumVx);
    const __m128d va = _mm_mul_pd(fa, sums), vb = _mm_mul_pd(fb, sums);
    na = _mm_sub_pd(_mm_add_pd(va, magic), magic);
    nb = _mm_sub_pd(_mm_add_pd(vb, magic), magic);
    const __m128d limit = _mm_set1_pd(p.limit);
    const __m128d closeA = _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_sub_pd(va, na)), limit);
    const __m128d closeB = _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_sub_pd(vb, nb)), limit);
    return estimable && (_mm_movemask_pd(closeA) & _mm_movemask_pd(closeB)) == 3;
  };
  // Reads clamped without branches. Both images have one size and layout, as the program
  // admits them.
  const int64_t w = in.start.width, h = in.start.height;
  const size_t stride = in.start.stride;
  auto at = [&](const uint8_t* image, int64_t px, int64_t py) {
    px = std::min(std::max(px, int64_t{1}), w);
    py = std::min(std::max(py, int64_t{1}), h);
    return image + static_cast<size_t>(py - 1) * stride + static_cast<size_t>(px - 1) * 3;
  };
  // The same in the double lanes, straight from the rounded estimates: every value is an
  // integer below 2^31 + 2^30, so each step is exact, and so is the byte offset below 2^53.
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d far = _mm_set_pd(static_cast<double>(h), static_cast<double>(w));
  const __m128d pitch = _mm_set_pd(static_cast<double>(stride), 3.0);
  const double origin = static_cast<double>(stride) + 3.0;
  const bool offsetsInLanes = w >= 1 && h >= 1 && static_cast<double>(h) * static_cast<double>(stride) < 0x1p52;
  auto sampled = [&](const PixelSum& p, int64_t x, const uint8_t*& ps, const uint8_t*& pe) __attribute__((always_inline)) {
    __m128d na, nb;
    const bool certain = estimated(p, na, nb);
    if (!certain || !offsetsInLanes) {
      int64_t d[4];
      if (certain) {
        const __m128i ia = _mm_cvttpd_epi32(na), ib = _mm_cvttpd_epi32(nb);
        d[0] = _mm_cvtsi128_si32(ia);
        d[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(ia, 1));
        d[2] = _mm_cvtsi128_si32(ib);
        d[3] = _mm_cvtsi128_si32(_mm_shuffle_epi32(ib, 1));
      } else {
        ExactPixelDisplacements(in, times, static_cast<int32_t>(x), static_cast<int32_t>(y), d);
      }
      ps = at(in.start.pixels, x - d[0], y - d[1]);
      pe = at(in.end.pixels, x + d[2], y + d[3]);
      return;
    }
    const __m128d xy = _mm_set_pd(static_cast<double>(y), static_cast<double>(x));
    const __m128d posA = _mm_min_pd(_mm_max_pd(_mm_sub_pd(xy, na), one), far);
    const __m128d posB = _mm_min_pd(_mm_max_pd(_mm_add_pd(xy, nb), one), far);
    const __m128d bytesA = _mm_mul_pd(posA, pitch), bytesB = _mm_mul_pd(posB, pitch);
    const double offsetA = _mm_cvtsd_f64(bytesA) + _mm_cvtsd_f64(_mm_unpackhi_pd(bytesA, bytesA)) - origin;
    const double offsetB = _mm_cvtsd_f64(bytesB) + _mm_cvtsd_f64(_mm_unpackhi_pd(bytesB, bytesB)) - origin;
    ps = in.start.pixels + static_cast<int64_t>(offsetA);
    pe = in.end.pixels + static_cast<int64_t>(offsetB);
  };
  // Before the blend window the frame is the start image's colours (Round(s * 1 + e * 0) = s),
  // after it the end image's: no table is needed there.
  const bool startAlone = times.a == 0 && times.b == 1;
  const bool endAlone = times.a == 1 && times.b == 0;
  // An undisplaced pixel reads its own source position, which lies in the images for every
  // frame size the program makes; other sizes take the clamped way.
  const bool inside = y >= 1 && y <= h && int64_t{scale} * in.frameWidth <= w;
  const size_t rowOffset = inside ? static_cast<size_t>(y - 1) * stride : 0;
  // Runs of pixels that no point reaches, at their own source positions: a dissolve.
  const bool dissolveRuns = inside && scale == 1 && PixelBytes == 3;
  const uint8_t* startRow = in.start.pixels + rowOffset;
  const uint8_t* endRow = in.end.pixels + rowOffset;
  // One pixel by the general steps: any frame size, any estimate.
  auto pixelAt = [&](int col, uint8_t* to) __attribute__((noinline)) {
    const int64_t x = int64_t{scale} * col;
    const PixelSum& p = sums[col - 1];
    const uint8_t* ps;
    const uint8_t* pe;
    if (!p.reached && inside) {
      const size_t offset = rowOffset + static_cast<size_t>(x - 1) * 3;
      ps = in.start.pixels + offset;
      pe = in.end.pixels + offset;
    } else if (!p.reached) {
      ps = at(in.start.pixels, x, y);
      pe = at(in.end.pixels, x, y);
    } else {
      sampled(p, x, ps, pe);
    }
    uint32_t pixel;
    if (startAlone) {
      pixel = uint32_t{ps[0]} | uint32_t{ps[1]} << 8 | uint32_t{ps[2]} << 16;
    } else if (endAlone) {
      pixel = uint32_t{pe[0]} | uint32_t{pe[1]} << 8 | uint32_t{pe[2]} << 16;
    } else {
      pixel = uint32_t{colour[ps[0] * 256 + pe[0]]} | uint32_t{colour[ps[1] * 256 + pe[1]]} << 8 |
              uint32_t{colour[ps[2] * 256 + pe[2]]} << 16;
    }
    StorePixel<PixelBytes>(to, pixel, col == in.frameWidth);
  };
  // Reached pixels first ... last, none the row's last of 3 bytes, the estimates' way; a pixel
  // whose estimate does not settle it takes pixelAt. The positions count from 0 here, so that
  // the byte offset needs no origin taken away.
  const bool reachedRuns = estimable && offsetsInLanes;
  const __m128d fa_ = fa, fb_ = fb, magic_ = magic, sign_ = sign, pitch_ = pitch;
  const __m128d zero_ = _mm_setzero_pd();
  const __m128d farFromZero_ = _mm_sub_pd(far, one);
  const __m128d columnStep_ = _mm_set_pd(0.0, static_cast<double>(scale));
  // Two pixels at a time where the processor has the lanes and every offset fits 32 bits.
  const bool pairs = reachedRuns && PairsInLanes() && static_cast<double>(h) * static_cast<double>(stride) < 0x1p31;
  const RowPairs rowPairs{a, b, static_cast<double>(scale - 1), static_cast<double>(y - 1), static_cast<double>(scale),
                          static_cast<double>(w - 1), static_cast<double>(h - 1), static_cast<double>(stride),
                          in.start.pixels, in.end.pixels};
  // Out of line and from locals, so that the stores into the frame, which may alias anything
  // as bytes do, leave the constants in registers.
  auto reachedRun = [&](int first, int last, uint8_t* to, auto colourOf) __attribute__((noinline)) {
    const __m128d fa = fa_, fb = fb_, magic = magic_, sign = sign_, zero = zero_, farFromZero = farFromZero_;
    const __m128d pitch = pitch_, columnStep = columnStep_;
    const PixelSum* const rowSums = sums;
    const uint8_t* const startPixels = in.start.pixels;
    const uint8_t* const endPixels = in.end.pixels;
    __m128d xy = _mm_set_pd(static_cast<double>(y - 1), static_cast<double>(int64_t{scale} * first - 1));
    for (int col = first; col <= last; ++col, to += PixelBytes, xy = _mm_add_pd(xy, columnStep)) {
      if (pairs) {
        // The pairs as far as they go; this loop takes the pixel they stop at.
        const int done = ReachedPairs<PixelBytes>(rowPairs, rowSums, col, last, to, colourOf);
        to += static_cast<ptrdiff_t>(done - col) * PixelBytes;
        xy = _mm_add_pd(xy, _mm_mul_pd(columnStep, _mm_set1_pd(static_cast<double>(done - col))));
        col = done;
        if (col > last) break;
      }
      const PixelSum& p = rowSums[col - 1];
      const __m128d s = _mm_loadu_pd(&p.sumVx);
      const __m128d va = _mm_mul_pd(fa, s), vb = _mm_mul_pd(fb, s);
      const __m128d na = _mm_sub_pd(_mm_add_pd(va, magic), magic);
      const __m128d nb = _mm_sub_pd(_mm_add_pd(vb, magic), magic);
      // The farther of the two from its integer, lane by lane: both must lie within the limit.
      const __m128d off = _mm_max_pd(_mm_andnot_pd(sign, _mm_sub_pd(va, na)), _mm_andnot_pd(sign, _mm_sub_pd(vb, nb)));
      if (_mm_movemask_pd(_mm_cmplt_pd(off, _mm_set1_pd(p.limit))) != 3) {
        pixelAt(col, to);
        continue;
      }
      const __m128d posA = _mm_min_pd(_mm_max_pd(_mm_sub_pd(xy, na), zero), farFromZero);
      const __m128d posB = _mm_min_pd(_mm_max_pd(_mm_add_pd(xy, nb), zero), farFromZero);
      const __m128d bytesA = _mm_mul_pd(posA, pitch), bytesB = _mm_mul_pd(posB, pitch);
      const __m128d offsets = _mm_add_pd(_mm_unpacklo_pd(bytesA, bytesB), _mm_unpackhi_pd(bytesA, bytesB));
      const uint8_t* ps = startPixels + static_cast<int64_t>(_mm_cvtsd_f64(offsets));
      const uint8_t* pe = endPixels + static_cast<int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(offsets, offsets)));
      const uint32_t pixel = colourOf(ps, pe);
      std::memcpy(to, &pixel, 4);
    }
  };
  auto blended = [colour](const uint8_t* ps, const uint8_t* pe) __attribute__((always_inline)) {
    return uint32_t{colour[ps[0] * 256 + pe[0]]} | uint32_t{colour[ps[1] * 256 + pe[1]]} << 8 |
           uint32_t{colour[ps[2] * 256 + pe[2]]} << 16;
  };
  auto startOnly = [](const uint8_t* ps, const uint8_t*) __attribute__((always_inline)) {
    return uint32_t{ps[0]} | uint32_t{ps[1]} << 8 | uint32_t{ps[2]} << 16;
  };
  auto endOnly = [](const uint8_t*, const uint8_t* pe) __attribute__((always_inline)) {
    return uint32_t{pe[0]} | uint32_t{pe[1]} << 8 | uint32_t{pe[2]} << 16;
  };
  for (int col = 1; col <= in.frameWidth; ++col, out += PixelBytes) {
    if (dissolveRuns && !sums[col - 1].reached) {
      const size_t first = static_cast<size_t>(col - 1) * 3;
      const size_t bytes = static_cast<size_t>(runEnds[col - 1]) * 3 - first;
      if (startAlone) {
        std::memcpy(out, startRow + first, bytes);
      } else if (endAlone) {
        std::memcpy(out, endRow + first, bytes);
      } else {
        DissolveBytes(startRow + first, endRow + first, colour, out, bytes);
      }
      out += bytes - PixelBytes;
      col = static_cast<int>(runEnds[col - 1]);
      continue;
    }
    if (reachedRuns && sums[col - 1].reached) {
      const int runEnd = static_cast<int>(runEnds[col - 1]);
      // A 3-byte row's last pixel stores no fourth byte: pixelAt takes it.
      const int last = PixelBytes == 3 && runEnd == in.frameWidth ? runEnd - 1 : runEnd;
      if (last >= col) {
        if (startAlone) {
          reachedRun(col, last, out, startOnly);
        } else if (endAlone) {
          reachedRun(col, last, out, endOnly);
        } else {
          reachedRun(col, last, out, blended);
        }
        out += static_cast<ptrdiff_t>(last - col) * PixelBytes;
        col = last;
        continue;
      }
    }
    pixelAt(col, out);
  }
}

// The displacements of a zone's column by the steps as stored.
void ExactZoneDisplacements(const FrameTimes& times, const RowZone& zone, size_t column,
                            int64_t rounded[4]) {
  Real sxA = 0, syA = 0, sxB = 0, syB = 0;
  for (uint32_t c = zone.first[column]; c < zone.first[column + 1]; ++c) {
    const Real fa = times.fa[zone.point[c]];
    const Real fb = times.fb[zone.point[c]];
    const Real vx = zone.vx[c];
    const Real vy = zone.vy[c];
    sxA = StoreReal(sxA + fa * vx);
    syA = StoreReal(syA + fa * vy);
    sxB = StoreReal(sxB + fb * vx);
    syB = StoreReal(syB + fb * vy);
  }
  ScaleAndRound(zone.scale[column], sxA, syA, sxB, syB, rounded);
}

void ZoneDisplacements(const FrameTimes& times, const RowZone& zone, size_t column, int64_t rounded[4]) {
  if (times.bounded) {
    double xA = 0, yA = 0, xB = 0, yB = 0;
    for (uint32_t c = zone.first[column]; c < zone.first[column + 1]; ++c) {
      const double a = times.faEstimate[zone.point[c]], b = times.fbEstimate[zone.point[c]];
      xA += a * zone.vx[c];
      yA += a * zone.vy[c];
      xB += b * zone.vx[c];
      yB += b * zone.vy[c];
    }
    const double scale = zone.scale[column];
    if (scale != 0) xA *= scale, yA *= scale, xB *= scale, yB *= scale;
    const double bound = zone.errorBound[column];
    if (CertainRound(xA, bound, rounded[0]) && CertainRound(yA, bound, rounded[1]) &&
        CertainRound(xB, bound, rounded[2]) && CertainRound(yB, bound, rounded[3]))
      return;
  }
  ExactZoneDisplacements(times, zone, column, rounded);
}

// Columns firstCol ... lastCol of a row from their zone, out at column firstCol.
void SynthesizeRowFromZone(const MorphInput& in, const FrameTimes& times, const RowZone& zone, int row,
                           int firstCol, int lastCol, uint8_t* out, int pixelBytes) {
  const int scale = in.sourceScale;
  const int64_t y = int64_t{scale} * row;
  const uint8_t* colour = times.colour.data();
  for (int col = firstCol; col <= lastCol; ++col, out += pixelBytes) {
    const int64_t x = int64_t{scale} * col;
    const size_t column = static_cast<size_t>(col - firstCol);
    if (zone.first[column] == zone.first[column + 1]) {
      PutColour(in, colour, x, y, x, y, out, pixelBytes);
      continue;
    }
    int64_t d[4];
    ZoneDisplacements(times, zone, column, d);
    PutColour(in, colour, x - d[0], y - d[1], x + d[2], y + d[3], out, pixelBytes);
  }
}

// Round(s * B + e * A) for every pair of channels. Both products are exact in doubles (8 by
// 40 bits), so their double sum lies within 2^-44 of the extended one; only sums that close
// to a half are taken through the extended steps.
void FillColourTable(FrameTimes& times, int firstStart, int lastStart) {
  firstStart = std::max(firstStart, 0);
  lastStart = std::min(lastStart, 255);
  uint8_t* table = times.colour.data();
  // Outside the blend window Round(s * 1 + e * 0) = s and Round(s * 0 + e * 1) = e exactly.
  if ((times.a == 0 && times.b == 1) || (times.a == 1 && times.b == 0)) {
    const bool start = times.b == 1;
    std::array<uint8_t, 256> ends;
    for (int e = 0; e < 256; ++e) ends[static_cast<size_t>(e)] = static_cast<uint8_t>(e);
    for (int s = firstStart; s <= lastStart; ++s) {
      uint8_t* row = table + s * 256;
      if (start) {
        std::memset(row, s, 256);
      } else {
        std::memcpy(row, ends.data(), 256);
      }
    }
    return;
  }
  const double a = static_cast<double>(times.a);
  const double b = static_cast<double>(times.b);
  const bool estimable = a == times.a && b == times.b && std::fabs(a) <= 1 && std::fabs(b) <= 1;
  auto entry = [&](int s, int e) {
    int64_t v = 0;
    if (!estimable || !CertainRound(s * b + e * a, 0x1p-40, v))
      v = RoundEven(static_cast<Real>(s) * times.b + static_cast<Real>(e) * times.a);
    table[s * 256 + e] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
  };
  if (!estimable) {
    for (int s = firstStart; s <= lastStart; ++s)
      for (int e = 0; e < 256; ++e) entry(s, e);
    return;
  }
  // Eight entries at once in the double lanes, as CertainRound takes them one by one (every
  // sum lies far below 2^51); saturating packs clamp to 0 ... 255 as std::clamp does.
  alignas(16) std::array<double, 256> endParts;
  for (int e = 0; e < 256; ++e) endParts[static_cast<size_t>(e)] = e * a;
  const __m128d magic = _mm_set1_pd(0x1.8p52);
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d limit = _mm_set1_pd(0.5 - 0x1p-40);
  for (int s = firstStart; s <= lastStart; ++s) {
    const __m128d startPart = _mm_set1_pd(s * b);
    for (int e = 0; e < 256; e += 8) {
      __m128i rounded[4];
      int certain = 3;
      for (int k = 0; k < 4; ++k) {
        const __m128d v = _mm_add_pd(startPart, _mm_load_pd(&endParts[static_cast<size_t>(e + 2 * k)]));
        const __m128d nearest = _mm_sub_pd(_mm_add_pd(v, magic), magic);
        certain &= _mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, _mm_sub_pd(v, nearest)), limit));
        rounded[k] = _mm_cvttpd_epi32(nearest);
      }
      const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(rounded[0], rounded[1]), _mm_unpacklo_epi64(rounded[2], rounded[3]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(table + s * 256 + e), _mm_packus_epi16(words, words));
      if (certain != 3)
        for (int k = e; k < e + 8; ++k) entry(s, k);
    }
  }
}

// What a sequence needs before its first frame; outside a sequence, before each call.
void PrepareUse(const MorphInput& in, SequenceState& sequence) {
  PrepareWeightEstimates(in);
  sequence.sameProgress = SameProgressForAll(in);
}

ptrdiff_t RowStride(const MorphInput& in, const FrameJob& job) {
  return job.rowStride != 0 ? job.rowStride : static_cast<ptrdiff_t>(std::max(in.frameWidth, 0)) * job.pixelBytes;
}

}  // namespace

Real FrameTime(int k, int frameCount) {
  return StoreReal(static_cast<Real>(k - 1) / static_cast<Real>(frameCount - 1));
}

void PrepareFrameTimes(const MorphInput& in, Real t, uint16_t frameIndex, FrameTimes& times) {
  PrepareFrameProgress(in, t, frameIndex, times);
  FillColourTable(times, 0, 255);
}

void FillColourTableRows(FrameTimes& times, int firstStart, int lastStart) {
  FillColourTable(times, firstStart, lastStart);
}

void PrepareFrameProgress(const MorphInput& in, Real t, uint16_t frameIndex, FrameTimes& times) {
  times.frameIndex = frameIndex;
  if (t <= in.startBlend) {
    times.a = 0;
    times.b = 1;
  } else if (t >= in.endBlend) {
    times.a = 1;
    times.b = 0;
  } else {
    times.a = StoreReal((t - in.startBlend) / (in.endBlend - in.startBlend));
    times.b = StoreReal(1 - times.a);
  }
  for (int i = 1; i <= in.pointCount && i <= MaxPoints; ++i) {
    const Real st = in.points[i].startTransl;
    const Real et = in.points[i].endTransl;
    if (t <= st) {
      times.fa[i] = 0;
      times.fb[i] = 1;
    } else if (t >= et) {
      times.fa[i] = 1;
      times.fb[i] = 0;
    } else {
      times.fa[i] = StoreReal((t - st) / (et - st));
      times.fb[i] = StoreReal(1 - times.fa[i]);
    }
  }
  times.uniform = true;
  times.bounded = true;
  for (int i = 1; i <= in.pointCount && i <= MaxPoints; ++i) {
    times.faEstimate[i] = static_cast<double>(times.fa[i]);
    times.fbEstimate[i] = static_cast<double>(times.fb[i]);
    times.uniform = times.uniform && times.fa[i] == times.fa[1] && times.fb[i] == times.fb[1];
    times.bounded = times.bounded && times.fa[i] >= 0 && times.fa[i] <= 1 && times.fb[i] >= 0 &&
                    times.fb[i] <= 1;
  }
}

void KeyFrameRow(const MorphInput& in, uint8_t which, int row, uint8_t* out, int pixelBytes) {
  const ImageView& image = which == 1 ? in.start : in.end;
  const int64_t y = int64_t{in.sourceScale} * row;
  // A row outside the image, or a column beyond its width, gives black.
  const uint8_t* line = y >= 1 && y <= image.height ? image.pixels + static_cast<size_t>(y - 1) * image.stride : nullptr;
  for (int col = 1; col <= in.frameWidth; ++col) {
    const int64_t x = int64_t{in.sourceScale} * col;
    const uint8_t* pixel = line != nullptr && x <= image.width ? line + static_cast<size_t>(x - 1) * 3 : nullptr;
    out[0] = pixel != nullptr ? pixel[0] : 0;
    out[1] = pixel != nullptr ? pixel[1] : 0;
    out[2] = pixel != nullptr ? pixel[2] : 0;
    if (pixelBytes == 4) out[3] = 0;
    out += pixelBytes;
  }
}

void EngineBeginSequence(const MorphInput& in) {
  EngineEndSequence();
  SequenceState& sequence = Sequence();
  PrepareUse(in, sequence);
  const size_t rows = static_cast<size_t>(std::max(in.frameHeight, 0));
  const size_t width = static_cast<size_t>(std::max(in.frameWidth, 0));
  if (sequence.sameProgress && width > 0) {
    sequence.cachedRows = std::min(rows, SumsCacheBudgetBytes / (width * sizeof(PixelSum)));
    // Left unwritten: each row's pages are faulted in by the thread that builds the row, not
    // all of them by this one before any worker starts.
    sequence.sums = std::unique_ptr<PixelSum[]>(new PixelSum[sequence.cachedRows * width]);
    sequence.runEnds = std::unique_ptr<uint32_t[]>(new uint32_t[sequence.cachedRows * width]);
    sequence.state = std::make_unique<std::atomic<int>[]>(sequence.cachedRows);
    for (size_t i = 0; i < sequence.cachedRows; ++i) sequence.state[i].store(0);
  }
  sequence.frameHeight = in.frameHeight;
  sequence.active = true;
  EngineReserveThreads();
}

void EngineEndSequence() {
  SequenceState& sequence = Sequence();
  sequence.active = false;
  sequence.sums.reset();
  sequence.runEnds.reset();
  sequence.state.reset();
  sequence.cachedRows = 0;
}

bool EngineInSequence() { return Sequence().active; }

bool EngineKeepsPixelSums() { return Sequence().active && Sequence().sameProgress && Sequence().cachedRows > 0; }

bool EngineKeepsEveryRowsSums() {
  return EngineKeepsPixelSums() && Sequence().cachedRows == static_cast<size_t>(Sequence().frameHeight);
}

void BuildSequenceSums(const MorphInput& in, int firstRow, int lastRow, int thread) {
  Scratch& s = ThreadScratch()[static_cast<size_t>(thread)];
  for (int row = firstRow; row <= lastRow; ++row) SumsOfRow(in, row, s);
}

size_t EngineThreadScratchBytes(const MorphInput& in) {
  const size_t width = static_cast<size_t>(std::max(in.frameWidth, 0));
  // A row's sums beyond the kept ones, and what building them takes.
  size_t bytes = width * (sizeof(PixelSum) + 2 * sizeof(uint32_t) + 5 * sizeof(double) + sizeof(int));
  if (SameProgressForAll(in)) return bytes;
  // A zone: its columns, and each point that reaches one of them, at most every point.
  const size_t columns = std::min(width, static_cast<size_t>(ZoneColumns(in)));
  const size_t points = static_cast<size_t>(std::clamp(in.pointCount, 0, MaxPoints));
  bytes += columns * (2 * sizeof(uint32_t) + 3 * sizeof(double) + sizeof(Real));
  return bytes + columns * points * ContributionBytes;
}

void EngineReserveThreads() {
  std::vector<Scratch>& scratch = ThreadScratch();
  const size_t threads = static_cast<size_t>(EngineThreads());
  if (scratch.size() < threads) scratch.resize(threads);
}

void ComputeRows(const MorphInput& in, const FrameJob* jobs, int jobCount, int firstRow, int lastRow,
                 int thread) {
  Scratch& s = ThreadScratch()[static_cast<size_t>(thread)];
  const bool sums = Sequence().sameProgress;
  auto rowOut = [&](const FrameJob& job, int row) { return job.rows + (row - 1) * RowStride(in, job); };
  // Each zone serves every frame of the batch before the next is built; the sums are kept,
  // so there the frames go one by one and keep their colour table at hand.
  const int zoneColumns = ZoneColumns(in);
  for (int row = firstRow; row <= lastRow && !sums; ++row) {
    bool inBetween = false;
    for (int i = 0; i < jobCount; ++i) {
      const FrameJob& job = jobs[i];
      if (job.times == nullptr) {
        KeyFrameRow(in, job.which, row, rowOut(job, row), job.pixelBytes);
      } else {
        inBetween = true;
      }
    }
    for (int col = 1; inBetween && col <= in.frameWidth; col += zoneColumns) {
      const int last = std::min(in.frameWidth, col + zoneColumns - 1);
      BuildRowZone(in, row, col, last, s);
      for (int i = 0; i < jobCount; ++i) {
        const FrameJob& job = jobs[i];
        if (job.times == nullptr) continue;
        uint8_t* out = rowOut(job, row) + static_cast<ptrdiff_t>(col - 1) * job.pixelBytes;
        SynthesizeRowFromZone(in, *job.times, s.zone, row, col, last, out, job.pixelBytes);
      }
    }
  }
  if (!sums) return;
  std::array<const PixelSum*, 16> kept{};
  const bool keep = lastRow - firstRow < static_cast<int>(kept.size()) && Sequence().active;
  for (int i = 0; i < jobCount; ++i) {
    const FrameJob& job = jobs[i];
    for (int row = firstRow; row <= lastRow; ++row) {
      if (job.times == nullptr) {
        KeyFrameRow(in, job.which, row, rowOut(job, row), job.pixelBytes);
        continue;
      }
      const PixelSum*& p = kept[static_cast<size_t>(row - firstRow) % kept.size()];
      // Rows kept by the sequence stay valid; one built into the scratch serves one row only.
      const PixelSum* rowSums = keep && p != nullptr ? p : SumsOfRow(in, row, s);
      if (keep && rowSums != s.sums.data()) p = rowSums;
      if (job.pixelBytes == 3) {
        SynthesizeRowFromSums<3>(in, *job.times, rowSums, RunEndsOf(rowSums, s), row, rowOut(job, row));
      } else {
        SynthesizeRowFromSums<4>(in, *job.times, rowSums, RunEndsOf(rowSums, s), row, rowOut(job, row));
      }
    }
  }
}

void ComputeFrame(const MorphInput& in, const FrameTimes& times, uint8_t* rows) {
  SequenceState& sequence = Sequence();
  if (!sequence.active) PrepareUse(in, sequence);
  EngineReserveThreads();
  const FrameJob job{&times, 0, rows};
  RunTasks(in.frameHeight, [&](int index, int thread) { ComputeRows(in, &job, 1, index + 1, index + 1, thread); });
}
