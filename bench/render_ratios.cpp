// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-render against the yardstick (crossfade-limit) in one run: each case and the limit run
// one after the other, several rounds, on the same pictures and the same thread count; the
// ratio of the medians and the kernel's peak resident size of each process are printed.
// Usage: render-ratios [ROUNDS] [--keep]  (--keep leaves the pictures and projects for a profiler)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

Measure Run(const std::vector<std::string>& argv, bool quiet = false, const std::string& workDir = "") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Measure m;
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return m;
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

// The toolbar button k, clicked as a user would (the same places the screen tests use).
std::string ClickButton(int k) {
  static const int left[16] = {0, 5, 38, 66, 94, 122, 155, 183, 211, 244, 272, 305, 333, 361, 394, 610};
  const std::string x = std::to_string(left[k] + 12);
  return "wait 50\nmove " + x + " 14\nwait 20\nclick " + x + " 14\nwait 50\n";
}

// The program, headless and on every core as always: loads the project, "Berechnen" (the wait
// lets the script go on only once the toolbar has its clock again), and ends.
// Without `compute`, the same run stops short of "Berechnen": the difference of the two is what
// the command itself takes.
Measure RunBerechnen(const fs::path& folder, const fs::path& project, bool compute = true) {
  std::string keys;
  for (int i = 0; i < 5; ++i) keys += "key Backspace\n";
  const std::string script = ClickButton(3) + keys + "type " + DosPathFromHost(project.string()) + "\nkey Enter\n" +
                             (compute ? ClickButton(11) : std::string()) + "wait 3000\n" + ClickButton(1) +
                             "click 290 250\n";
  const fs::path scriptPath = folder / "BERECHNE.TXT";
  std::ofstream(scriptPath) << script;
  setenv("QVELOR_SCRIPT", scriptPath.c_str(), 1);
  // The project names its pictures without a folder: the program finds them in its current one.
  const Measure m = Run({QVELOR_BINARY}, true, folder.string());
  unsetenv("QVELOR_SCRIPT");
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const bool keep = argc > 2 && std::string(argv[2]) == "--keep";
  bench::Picture start;
  const fs::path folder = bench::SamplePairFolder("qvr", start);
  // The frames go to memory where the machine has it: the disk's flush at the end of a run
  // (which the renderer does and the limit does not) would otherwise be most of what is timed.
  // bench/sync-cost.sh measures that flush apart.
  const fs::path out = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") / ("qvr-out." + std::to_string(getpid()))
                                                    : folder / "out";
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  DosFilesInit();
  std::vector<std::string> berechnen;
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
      if (threads == cores) {
        std::vector<double> program, without;
        for (int r = 0; r < rounds; ++r) {
          const Measure b = RunBerechnen(folder, project);
          const Measure o = RunBerechnen(folder, project, false);
          if (!b.ok || !o.ok) {
            std::fprintf(stderr, "render-ratios: the program failed (%s)\n", c.what);
            return 1;
          }
          program.push_back(b.seconds);
          without.push_back(o.seconds);
        }
        const double whole = Median(program), command = whole - Median(without), rendered = Median(render);
        char line[256];
        std::snprintf(line, sizeof line, "| %s | %.0f ms | %.0f ms | %.0f ms | %.2f x | %.2f x |", c.what, whole * 1000,
                      command * 1000, rendered * 1000, whole / rendered, command / rendered);
        berechnen.push_back(line);
      }
      std::printf("| %s | %d | %.0f ms | %.0f ms | %.1f x (%.1f ... %.1f) | %.0f MB |\n", c.what, threads,
                  Median(limit) * 1000, Median(render) * 1000, Median(ratio),
                  *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
                  peakKb / 1024.0);
      std::fflush(stdout);
    }
  }
  std::printf("\n\"Berechnen\" in the program (headless: the whole process with its start, loading, computing "
              "every frame through the screen and exit; and the command alone, the whole process less the same run "
              "without it) against the renderer's whole run, all cores:\n\n"
              "| case | program | Berechnen alone | qvelor-render | ratio, whole | ratio, Berechnen |\n"
              "|---|---|---|---|---|---|\n");
  for (const std::string& line : berechnen) std::printf("%s\n", line.c_str());
  fs::remove_all(out);
  if (keep) {
    std::printf("\nThe pictures and projects are in %s\n", folder.c_str());
  } else {
    fs::remove_all(folder);
  }
  return 0;
}
