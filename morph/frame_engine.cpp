// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/frame_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "files/frame_store.h"
#include "morph/frame_size.h"
#include "morph/pixel_rules.h"
#include "morph/real48.h"
#include "morph/worker_pool.h"

namespace {

// The renderer's unit of work: a few rows through a group of frames.
constexpr int RenderBandRows = 4;
constexpr int RenderGroupFrames = 8;

// Zones kept for a whole computation; rows beyond this are built again for every frame.
constexpr size_t ZoneCacheBudgetBytes = size_t{768} << 20;

// The two source images as they lie in the store. Direct reads when the block holds both,
// else the sampling operations (which then find nothing, as the program would).
struct SourceView {
  const uint8_t* start = nullptr;
  const uint8_t* end = nullptr;
  int width = 0;
  int height = 0;
};

SourceView Sources() {
  SourceView view;
  view.width = App.imageWidth;
  view.height = App.imageHeight;
  const uint8_t* block = XmsBlock();
  if (block == nullptr || App.imageWidth <= 0 || App.imageHeight <= 0 || App.frameBase < 0)
    return view;
  const uint64_t imageBytes = uint64_t{3} * static_cast<uint64_t>(App.imageWidth) *
                              static_cast<uint64_t>(App.imageHeight);
  const uint64_t endOffset = static_cast<uint64_t>(App.frameBase / 2);
  if (imageBytes > XmsBlockBytes() || endOffset + imageBytes > XmsBlockBytes()) return view;
  view.start = block;
  view.end = block + endOffset;
  return view;
}

inline int32_t Clamp(int64_t v, int32_t high) {
  if (v < 1) return 1;
  if (v > high) return high;
  return static_cast<int32_t>(v);
}

inline const uint8_t* PixelOf(const uint8_t* image, const SourceView& view, int64_t x,
                              int64_t y) {
  const int32_t cx = Clamp(x, view.width);
  const int32_t cy = Clamp(y, view.height);
  return image + ((static_cast<size_t>(cy) - 1) * static_cast<size_t>(view.width) +
                  (static_cast<size_t>(cx) - 1)) * 3;
}

// How far a displacement estimated in doubles, f * sum(F[i] * v[i]), can lie from the one the
// stored steps give: each of the m + 1 stores of a sum's chain (and of its normalisation)
// changes it by at most 2^-40 of a value no larger than f * sum |v[i]| (0 <= F[i] <= 1), each
// extended operation by 2^-64, each double operation by 2^-53; a store that flushes to 0
// changes it by less than 2^-127. The bound is about eight times that.
double EstimateErrorBound(double terms, double scaledMagnitude) {
  return (terms + 2) * scaledMagnitude * 0x1p-37 + 1e-30;
}

// The integer Round gives for a value known to lie within bound of estimate; false when that
// interval touches a half, so that only the exact steps can tell.
inline bool CertainRound(double estimate, double bound, int64_t& rounded) {
  if (!(std::fabs(estimate) < 0x1p51)) return false;
  // Above 2^52 doubles step by 1, so the addition rounds to an integer, halves to even.
  constexpr double Magic = 0x1.8p52;
  const double nearest = (estimate + Magic) - Magic;
  if (!(std::fabs(estimate - nearest) < 0.5 - bound)) return false;
  rounded = static_cast<int64_t>(nearest);
  return true;
}

// A contribution while a row is built, in point order.
struct Contribution {
  int32_t col;
  uint8_t point;
  double w;
  double vx;
  double vy;
};

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The columns col of a frame row whose source x = scale * col lies strictly inside a box:
// scale * col > boxLeft and scale * col < boxRight.
void BoxColumns(int32_t boxLeft, int32_t boxRight, int scale, int width, int& first, int& last) {
  first = static_cast<int>(std::max<int64_t>(FloorDiv(boxLeft, scale) + 1, 1));
  last = static_cast<int>(std::min<int64_t>(FloorDiv(int64_t{boxRight} - 1, scale), width));
}

void CollectContributions(int32_t y, std::vector<Contribution>& out) {
  out.clear();
  const int scale = SourceScale();
  for (int i = 1; i <= App.pointCount && i <= MaxPoints; ++i) {
    const PointGeometry& g = App.geometry[i];
    if (!(g.boxTop < y && y < g.boxBottom)) continue;
    const ControlPoint& p = App.points[i];
    int first = 0;
    int last = -1;
    BoxColumns(g.boxLeft, g.boxRight, scale, App.frameWidth, first, last);
    const Real dx = static_cast<Real>(g.endX - p.startX);
    const Real dy = static_cast<Real>(g.endY - p.startY);
    for (int col = first; col <= last; ++col) {
      const int32_t x = scale * col;
      const Real w = PointWeight(SegmentDistance(p, g, x, y), p.radius);
      // A weight of 0 adds nothing to any sum, so the point is left out for this pixel.
      if (w == 0) continue;
      out.push_back({col, static_cast<uint8_t>(i), static_cast<double>(w),
                     static_cast<double>(StoreReal(dx * w)),
                     static_cast<double>(StoreReal(dy * w))});
    }
  }
}

// What one thread works in: zones built outside the cache, a row's contributions, a row.
struct Scratch {
  RowZone zone;
  std::vector<RowZone> bandZones;
  std::vector<Contribution> contributions;
  std::vector<uint8_t> row;
};

std::vector<Scratch>& ThreadScratch() {
  static std::vector<Scratch> scratch;
  const size_t threads = static_cast<size_t>(EngineThreads());
  if (scratch.size() < threads) scratch.resize(threads);
  return scratch;
}

struct ZoneCache {
  bool active = false;
  std::vector<RowZone> zones;
  // Per row: 0 not built, 1 being built by one thread, 2 built.
  std::unique_ptr<std::atomic<int>[]> state;
  std::atomic<size_t> bytes{0};
};

ZoneCache& Cache() {
  static ZoneCache cache;
  return cache;
}

void BuildRowZoneWith(int row, RowZone& zone, std::vector<Contribution>& contributions) {
  const int32_t y = SourceScale() * row;
  CollectContributions(y, contributions);
  const size_t width = static_cast<size_t>(std::max(App.frameWidth, 0));
  zone.first.assign(width + 1, 0);
  zone.scale.assign(width, 0.0);
  // Counting sort by column keeps each column's contributions in point order.
  for (const Contribution& c : contributions) ++zone.first[static_cast<size_t>(c.col)];
  for (size_t col = 1; col <= width; ++col) zone.first[col] += zone.first[col - 1];
  const size_t count = contributions.size();
  zone.point.resize(count);
  zone.vx.resize(count);
  zone.vy.resize(count);
  std::vector<Real> weightSum(width, 0.0L);
  zone.sumVx.assign(width, 0.0);
  zone.sumVy.assign(width, 0.0);
  zone.errorBound.assign(width, 0.0);
  std::vector<double> magnitude(width, 0.0);
  std::vector<uint32_t> fill(zone.first.begin(), zone.first.end() - 1);
  for (const Contribution& c : contributions) {
    const size_t col = static_cast<size_t>(c.col) - 1;
    const uint32_t at = fill[col]++;
    zone.point[at] = c.point;
    zone.vx[at] = c.vx;
    zone.vy[at] = c.vy;
    weightSum[col] = StoreReal(weightSum[col] + static_cast<Real>(c.w));
    zone.sumVx[col] += c.vx;
    zone.sumVy[col] += c.vy;
    magnitude[col] += std::fabs(c.vx) + std::fabs(c.vy);
  }
  for (size_t col = 0; col < width; ++col) {
    if (weightSum[col] > 0.005L) zone.scale[col] = static_cast<double>(StoreReal(1.0L / weightSum[col]));
    const double f = zone.scale[col] != 0 ? zone.scale[col] : 1.0;
    const double terms = zone.first[col + 1] - zone.first[col];
    zone.errorBound[col] = EstimateErrorBound(terms, f * magnitude[col]);
  }
}

// The zone of a row for the current frame: kept from an earlier frame, built and kept, or
// built into the thread's scratch.
const RowZone& ZoneOfRow(int row, Scratch& scratch, RowZone& ownZone) {
  ZoneCache& cache = Cache();
  const size_t index = static_cast<size_t>(row) - 1;
  if (cache.active && index < cache.zones.size()) {
    std::atomic<int>& state = cache.state[index];
    if (state.load(std::memory_order_acquire) == 2) return cache.zones[index];
    int unbuilt = 0;
    // One thread builds a row's zone for the cache; another that needs it meanwhile builds
    // its own copy rather than wait.
    if (cache.bytes.load() < ZoneCacheBudgetBytes &&
        state.compare_exchange_strong(unbuilt, 1, std::memory_order_acq_rel)) {
      RowZone& zone = cache.zones[index];
      BuildRowZoneWith(row, zone, scratch.contributions);
      cache.bytes += zone.Bytes();
      state.store(2, std::memory_order_release);
      return zone;
    }
  }
  BuildRowZoneWith(row, ownZone, scratch.contributions);
  return ownZone;
}

void WriteFrameRow(int frameIndex, int row, const uint8_t* bytes) {
  uint32_t offset = 0;
  if (FrameRowOffset(frameIndex, row, offset))
    XmsWrite(static_cast<uint32_t>(App.frameWidth) * 4, bytes, offset);
}

// Round(s * B + e * A) for every pair of channels. Both products are exact in doubles (8 by
// 40 bits), so their double sum lies within 2^-44 of the extended one; only sums that close
// to a half are taken through the extended steps.
void FillColourTable(FrameTimes& times) {
  const double a = static_cast<double>(times.a);
  const double b = static_cast<double>(times.b);
  const bool estimable = a == times.a && b == times.b && std::fabs(a) <= 1 && std::fabs(b) <= 1;
  for (int s = 0; s < 256; ++s) {
    for (int e = 0; e < 256; ++e) {
      int64_t v = 0;
      if (!estimable || !CertainRound(s * b + e * a, 0x1p-40, v))
        v = RoundEven(static_cast<Real>(s) * times.b + static_cast<Real>(e) * times.a);
      times.colour[static_cast<size_t>(s * 256 + e)] =
          static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    }
  }
}

}  // namespace

size_t RowZone::Bytes() const {
  return first.capacity() * sizeof(uint32_t) +
         (scale.capacity() + sumVx.capacity() + sumVy.capacity() + errorBound.capacity()) *
             sizeof(double) +
         point.capacity() + (vx.capacity() + vy.capacity()) * sizeof(double);
}

Real FrameTime(int k, int frameCount) {
  return StoreReal(static_cast<Real>(k - 1) / static_cast<Real>(frameCount - 1));
}

void PrepareFrameTimes(Real t, uint16_t frameIndex, FrameTimes& times) {
  times.frameIndex = frameIndex;
  if (t <= App.startBlend) {
    times.a = 0;
    times.b = 1;
  } else if (t >= App.endBlend) {
    times.a = 1;
    times.b = 0;
  } else {
    times.a = StoreReal((t - App.startBlend) / (App.endBlend - App.startBlend));
    times.b = StoreReal(1 - times.a);
  }
  for (int i = 1; i <= App.pointCount && i <= MaxPoints; ++i) {
    const Real st = App.points[i].startTransl;
    const Real et = App.points[i].endTransl;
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
  for (int i = 1; i <= App.pointCount && i <= MaxPoints; ++i) {
    times.faEstimate[i] = static_cast<double>(times.fa[i]);
    times.fbEstimate[i] = static_cast<double>(times.fb[i]);
    times.uniform = times.uniform && times.fa[i] == times.fa[1] && times.fb[i] == times.fb[1];
    times.bounded = times.bounded && times.fa[i] >= 0 && times.fa[i] <= 1 && times.fb[i] >= 0 &&
                    times.fb[i] <= 1;
  }
  FillColourTable(times);
}

void BuildRowZone(int row, RowZone& zone) {
  std::vector<Contribution> contributions;
  BuildRowZoneWith(row, zone, contributions);
}

namespace {

// The displacements of one pixel by the steps as stored: SxA, SyA, SxB, SyB, rounded.
void ExactDisplacements(const FrameTimes& times, const RowZone& zone, uint32_t begin, uint32_t end,
                        double scale, int64_t rounded[4]) {
  Real sxA = 0, syA = 0, sxB = 0, syB = 0;
  for (uint32_t c = begin; c < end; ++c) {
    const Real fa = times.fa[zone.point[c]];
    const Real fb = times.fb[zone.point[c]];
    const Real vx = zone.vx[c];
    const Real vy = zone.vy[c];
    sxA = StoreReal(sxA + fa * vx);
    syA = StoreReal(syA + fa * vy);
    sxB = StoreReal(sxB + fb * vx);
    syB = StoreReal(syB + fb * vy);
  }
  if (scale != 0) {
    const Real f = scale;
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

// The same four integers, from an estimate in doubles wherever its error bound shows that the
// rounding cannot come out otherwise; only pixels whose sums lie next to a half take the
// exact steps. A sequence has many pixels but few such.
void Displacements(const FrameTimes& times, const RowZone& zone, size_t column, int64_t rounded[4]) {
  const uint32_t begin = zone.first[column];
  const uint32_t end = zone.first[column + 1];
  const double scale = zone.scale[column];
  if (times.bounded) {
    double xA, yA, xB, yB;
    if (times.uniform) {
      const double a = times.faEstimate[1], b = times.fbEstimate[1];
      xA = a * zone.sumVx[column];
      yA = a * zone.sumVy[column];
      xB = b * zone.sumVx[column];
      yB = b * zone.sumVy[column];
    } else {
      xA = yA = xB = yB = 0;
      for (uint32_t c = begin; c < end; ++c) {
        const double a = times.faEstimate[zone.point[c]], b = times.fbEstimate[zone.point[c]];
        xA += a * zone.vx[c];
        yA += a * zone.vy[c];
        xB += b * zone.vx[c];
        yB += b * zone.vy[c];
      }
    }
    if (scale != 0) xA *= scale, yA *= scale, xB *= scale, yB *= scale;
    const double bound = zone.errorBound[column];
    if (CertainRound(xA, bound, rounded[0]) && CertainRound(yA, bound, rounded[1]) &&
        CertainRound(xB, bound, rounded[2]) && CertainRound(yB, bound, rounded[3]))
      return;
  }
  ExactDisplacements(times, zone, begin, end, scale, rounded);
}

}  // namespace

void SynthesizeRow(const FrameTimes& times, const RowZone& zone, int row, uint8_t* out) {
  const SourceView view = Sources();
  const int scale = SourceScale();
  const int64_t y = int64_t{scale} * row;
  const uint8_t* colour = times.colour.data();
  for (int col = 1; col <= App.frameWidth; ++col) {
    const int64_t x = int64_t{scale} * col;
    int64_t xs = x, ys = y, xe = x, ye = y;
    const size_t column = static_cast<size_t>(col) - 1;
    if (zone.first[column] != zone.first[column + 1]) {
      int64_t d[4];
      Displacements(times, zone, column, d);
      xs = x - d[0];
      ys = y - d[1];
      xe = x + d[2];
      ye = y + d[3];
    }
    uint8_t s[3];
    uint8_t e[3];
    if (view.start != nullptr) {
      const uint8_t* ps = PixelOf(view.start, view, xs, ys);
      const uint8_t* pe = PixelOf(view.end, view, xe, ye);
      s[0] = ps[0], s[1] = ps[1], s[2] = ps[2];
      e[0] = pe[0], e[1] = pe[1], e[2] = pe[2];
    } else {
      SampleStart(Clamp(xs, std::max(view.width, 1)), Clamp(ys, std::max(view.height, 1)), s[2],
                  s[1], s[0]);
      SampleEnd(Clamp(xe, std::max(view.width, 1)), Clamp(ye, std::max(view.height, 1)), e[2],
                e[1], e[0]);
    }
    // Assembled first, so that the stores cannot be taken to change the colour table.
    const uint32_t pixel = uint32_t{colour[s[0] * 256 + e[0]]} |
                           uint32_t{colour[s[1] * 256 + e[1]]} << 8 |
                           uint32_t{colour[s[2] * 256 + e[2]]} << 16;
    std::memcpy(out, &pixel, 4);
    out += 4;
  }
}

void KeyFrameRow(uint8_t which, int row, uint8_t* out) {
  const int scale = SourceScale();
  const uint32_t imageRowBytes = static_cast<uint32_t>(std::max(App.imageWidth, 0)) * 3;
  const uint32_t imageOffset = which == 1 ? 0 : static_cast<uint32_t>(App.frameBase / 2);
  thread_local std::vector<uint8_t> imageRow;
  imageRow.assign(imageRowBytes, 0);
  XmsRead(imageRowBytes, imageOffset + static_cast<uint32_t>(scale * row - 1) * imageRowBytes,
          imageRow.data());
  for (int col = 1; col <= App.frameWidth; ++col) {
    const size_t at = 3 * (static_cast<size_t>(scale) * col - 1);
    const bool inside = at + 2 < imageRow.size();
    out[0] = inside ? imageRow[at] : 0;
    out[1] = inside ? imageRow[at + 1] : 0;
    out[2] = inside ? imageRow[at + 2] : 0;
    out[3] = 0;
    out += 4;
  }
}

bool FrameRowOffset(int frameIndex, int row, uint32_t& offset) {
  if (frameIndex < 0 || row < 1) return false;
  const int64_t at = int64_t{App.frameBase} + int64_t{frameIndex} * App.frameBytes +
                     (int64_t{row} - 1) * App.frameWidth * 4;
  if (at < 0 || at > UINT32_MAX) return false;
  offset = static_cast<uint32_t>(at);
  return true;
}

void EngineBeginSequence() {
  ZoneCache& cache = Cache();
  EngineEndSequence();
  const size_t rows = static_cast<size_t>(std::max(App.frameHeight, 0));
  cache.zones.resize(rows);
  cache.state = std::make_unique<std::atomic<int>[]>(rows);
  for (size_t i = 0; i < rows; ++i) cache.state[i].store(0);
  cache.bytes = 0;
  cache.active = true;
}

void EngineEndSequence() {
  ZoneCache& cache = Cache();
  cache.active = false;
  std::vector<RowZone>().swap(cache.zones);
  cache.state.reset();
  cache.bytes = 0;
}

void ComputeFrame(const FrameTimes& times, uint8_t* rows) {
  const size_t rowBytes = static_cast<size_t>(App.frameWidth) * 4;
  std::vector<Scratch>& scratch = ThreadScratch();
  RunTasks(App.frameHeight, [&](int index, int thread) {
    const int row = index + 1;
    Scratch& own = scratch[static_cast<size_t>(thread)];
    const RowZone& zone = ZoneOfRow(row, own, own.zone);
    SynthesizeRow(times, zone, row, rows + static_cast<size_t>(index) * rowBytes);
  });
}

void RenderFramesToStore(int firstFrame, int lastFrame,
                         const std::function<void(long, long)>& progress,
                         const std::function<bool(int)>& frameReady) {
  const int n = App.frameCount;
  firstFrame = std::max(firstFrame, 1);
  lastFrame = std::min(lastFrame, n);
  if (firstFrame > lastFrame || App.frameWidth <= 0 || App.frameHeight <= 0) return;
  const int frameTotal = lastFrame - firstFrame + 1;
  // Times for every frame of the range; the key frames' entries stay unused.
  std::vector<FrameTimes> times(static_cast<size_t>(frameTotal));
  RunTasks(frameTotal, [&](int index, int) {
    const int k = firstFrame + index;
    if (k > 1 && k < n)
      PrepareFrameTimes(FrameTime(k, n), static_cast<uint16_t>(k - 1), times[static_cast<size_t>(index)]);
  });
  EngineBeginSequence();
  const int rows = App.frameHeight;
  const int bandCount = (rows + RenderBandRows - 1) / RenderBandRows;
  const int groupCount = (frameTotal + RenderGroupFrames - 1) / RenderGroupFrames;
  std::vector<int> bandsDone(static_cast<size_t>(groupCount), 0);
  std::mutex doneMutex;
  std::condition_variable groupDone;
  std::atomic<bool> cancelled{false};
  std::vector<Scratch>& scratch = ThreadScratch();
  // Groups of frames one after the other, so that finished frames can be written out while
  // later ones are computed; within a group each row's zone serves all its frames at once.
  const std::function<void(int, int)> task = [&](int index, int thread) {
    const int group = index / bandCount;
    const int firstRow = (index % bandCount) * RenderBandRows + 1;
    const int lastRow = std::min(rows, firstRow + RenderBandRows - 1);
    const int firstIndex = group * RenderGroupFrames;
    const int lastIndex = std::min(frameTotal, firstIndex + RenderGroupFrames) - 1;
    Scratch& own = scratch[static_cast<size_t>(thread)];
    own.row.resize(static_cast<size_t>(App.frameWidth) * 4);
    own.bandZones.resize(RenderBandRows);
    std::array<const RowZone*, RenderBandRows> zones{};
    // Frame by frame, so that each frame's colour table serves the whole band.
    for (int i = firstIndex; i <= lastIndex && !cancelled.load(); ++i) {
      const int k = firstFrame + i;
      for (int row = firstRow; row <= lastRow; ++row) {
        const size_t slot = static_cast<size_t>(row - firstRow);
        if (k == 1 || k == n) {
          KeyFrameRow(k == 1 ? 1 : 2, row, own.row.data());
        } else {
          if (zones[slot] == nullptr) zones[slot] = &ZoneOfRow(row, own, own.bandZones[slot]);
          SynthesizeRow(times[static_cast<size_t>(i)], *zones[slot], row, own.row.data());
        }
        WriteFrameRow(k - 1, row, own.row.data());
      }
    }
    std::lock_guard<std::mutex> lock(doneMutex);
    if (++bandsDone[static_cast<size_t>(group)] == bandCount) groupDone.notify_all();
  };
  StartTasks(groupCount * bandCount, task);
  for (int group = 0; group < groupCount; ++group) {
    {
      std::unique_lock<std::mutex> lock(doneMutex);
      groupDone.wait(lock, [&] { return bandsDone[static_cast<size_t>(group)] == bandCount; });
    }
    const int firstIndex = group * RenderGroupFrames;
    const int lastIndex = std::min(frameTotal, firstIndex + RenderGroupFrames) - 1;
    for (int i = firstIndex; i <= lastIndex && !cancelled.load(); ++i) {
      if (frameReady && !frameReady(firstFrame + i)) cancelled = true;
    }
    if (progress) progress(lastIndex + 1, frameTotal);
  }
  FinishTasks();
  EngineEndSequence();
}
