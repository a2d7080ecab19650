// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-render as a whole process, writing its bitmaps: the sample pair as it is (320 x 240)
// and doubled to the program's 640 x 480 screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  fs::path folder;
  fs::path project;
};

// Arguments: doubled (0 or 1), points, radius low, radius high.
Setup Prepare(bool doubled, int points, int radiusLow, int radiusHigh) {
  Setup s;
  s.folder = bench::TempFolder("render");
  const bench::Picture start = bench::LoadSample("FACE.BMP", doubled);
  const bench::Picture end = bench::LoadSample("CAT.BMP", doubled);
  bench::WriteBmp(s.folder / "START.BMP", start);
  bench::WriteBmp(s.folder / "END.BMP", end);
  s.project = s.folder / "bench.qvx";
  bench::WriteProject(s.project,
                      bench::SpreadPoints(points, start.width, start.height, radiusLow, radiusHigh), 100);
  return s;
}

void BM_RenderTool(benchmark::State& state) {
  const bool doubled = state.range(0) != 0;
  const int points = static_cast<int>(state.range(1));
  const bool many = points > 20;
  const Setup s = Prepare(doubled, points, many ? 20 : 40, many ? 120 : 40);
  const int threads = state.range(2) == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
  const fs::path out = s.folder / "out";
  const std::string command = std::string("'") + QVELOR_RENDER_BINARY + "' '" + s.project.string() +
                              "' -o '" + out.string() + "' --quiet --threads " + std::to_string(threads);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directory(out);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("qvelor-render failed");
  }
  const int pixels = doubled ? 640 * 480 : 320 * 240;
  state.SetItemsProcessed(state.iterations() * 100 * pixels);
  state.counters["threads"] = threads;
  fs::remove_all(s.folder);
}

// Arguments: doubled to 640 x 480, points, and 1 for one thread or 0 for one per core.
BENCHMARK(BM_RenderTool)
    ->Args({0, 20, 1})->Args({0, 20, 0})
    ->Args({1, 20, 1})->Args({1, 20, 0})
    ->Args({1, 250, 1})->Args({1, 250, 0})
    ->ArgNames({"640x480", "points", "onecore"})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
