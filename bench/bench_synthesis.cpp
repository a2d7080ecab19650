// SPDX-License-Identifier: GPL-3.0-or-later
// The engine alone, in the process: one frame and a whole sequence at 640 x 480.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "bench_support.h"
#include "morph/compute.h"
#include "morph/frame_engine.h"
#include "morph/frame_render.h"
#include "morph/program_input.h"
#include "morph/engine_test.h"
#include "morph/worker_pool.h"

namespace {

void Prepare(int points, int frames) {
  static const bench::Picture start = bench::LoadSample("FACE.BMP", true);
  static const bench::Picture end = bench::LoadSample("CAT.BMP", true);
  bench::LoadPairIntoStore(start, end);
  const bool many = points > 20;
  const auto set = bench::SpreadPoints(points, 640, 480, many ? 20 : 40, many ? 120 : 40);
  App.pointCount = static_cast<uint16_t>(set.size());
  for (size_t i = 0; i < set.size(); ++i) App.points[i + 1] = set[i];
  App.frameCount = static_cast<uint8_t>(frames);
  if (!PrepareComputation()) std::abort();
}

int Threads(const benchmark::State& state) {
  return state.range(1) == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
}

// One in-between frame, from nothing: its rows' zones are built for it alone.
void BM_Frame(benchmark::State& state) {
  Prepare(static_cast<int>(state.range(0)), 100);
  SetEngineThreads(Threads(state));
  static FrameTimes times;
  const MorphInput in = ProgramMorphInput();
  PrepareFrameTimes(in, FrameTime(50, 100), 49, times);
  std::vector<uint8_t> rows(640 * 480 * 4);
  for (auto _ : state) {
    ComputeFrame(in, times, rows.data());
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  state.counters["threads"] = EngineThreads();
}

// All 100 frames into the store, as the renderer computes them.
void BM_Sequence(benchmark::State& state) {
  Prepare(static_cast<int>(state.range(0)), 100);
  SetEngineThreads(Threads(state));
  for (auto _ : state) RenderFramesToStore(1, 100, nullptr);
  state.SetItemsProcessed(state.iterations() * 100 * 640 * 480);
  state.counters["threads"] = EngineThreads();
}

// Arguments: points, then 1 for one thread or 0 for one per core.
BENCHMARK(BM_Frame)->ArgsProduct({{10, 250}, {1, 0}})->ArgNames({"points", "onecore"})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3);
BENCHMARK(BM_Sequence)->ArgsProduct({{10, 250}, {1, 0}})->ArgNames({"points", "onecore"})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
