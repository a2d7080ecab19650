// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-render against the yardstick (crossfade-limit) in one run: each case and the limit run
// one after the other, several rounds, on the same pictures and the same thread count; the
// ratio of the medians and the kernel's peak resident size of each process are printed.
// Usage: render-ratios [ROUNDS]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

Measure Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Measure m;
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return m;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  m.peakKb = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Fresh(const fs::path& out) {
  fs::remove_all(out);
  fs::create_directory(out);
}

struct Case {
  const char* what;
  int points, radiusLow, radiusHigh;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path folder = bench::TempFolder("ratios");
  const bench::Picture start = bench::LoadSample("FACE.BMP", true);
  const bench::Picture end = bench::LoadSample("CAT.BMP", true);
  bench::WriteBmp(folder / "START.BMP", start);
  bench::WriteBmp(folder / "END.BMP", end);
  const fs::path out = folder / "out";
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const Case cases[] = {{"20 points, radius 40", 20, 40, 40},
                        {"250 points, radius 20-120", 250, 20, 120},
                        {"250 points, radius 400", 250, 400, 400}};
  std::printf("640 x 480, 100 frames, BMP files; %d rounds, medians; %d cores\n\n", rounds, cores);
  std::printf("| case | threads | limit | qvelor-render | ratio | peak memory |\n|---|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    const fs::path project = folder / (std::to_string(c.points) + "_" + std::to_string(c.radiusHigh) + ".qvx");
    bench::WriteProject(project, bench::SpreadPoints(c.points, start.width, start.height, c.radiusLow, c.radiusHigh), 100);
    for (int threads : {cores, 1}) {
      std::vector<double> limit, render, ratio;
      long peakKb = 0;
      for (int r = 0; r < rounds; ++r) {
        Fresh(out);
        const Measure l = Run({CROSSFADE_LIMIT_BINARY, (folder / "START.BMP").string(), (folder / "END.BMP").string(),
                               out.string(), std::to_string(threads)});
        Fresh(out);
        const Measure q = Run({QVELOR_RENDER_BINARY, project.string(), "-o", out.string(), "--quiet", "--threads",
                               std::to_string(threads)});
        if (!l.ok || !q.ok) {
          std::fprintf(stderr, "render-ratios: a run failed (%s, %d threads)\n", c.what, threads);
          return 1;
        }
        limit.push_back(l.seconds);
        render.push_back(q.seconds);
        ratio.push_back(q.seconds / l.seconds);
        peakKb = std::max(peakKb, q.peakKb);
      }
      std::printf("| %s | %d | %.0f ms | %.0f ms | %.1f x (%.1f ... %.1f) | %.0f MB |\n", c.what, threads,
                  Median(limit) * 1000, Median(render) * 1000, Median(ratio),
                  *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
                  peakKb / 1024.0);
      std::fflush(stdout);
    }
  }
  fs::remove_all(folder);
  return 0;
}
