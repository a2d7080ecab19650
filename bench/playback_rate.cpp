// SPDX-License-Identifier: GPL-3.0-or-later
// The program in a real X window (Xvfb), driven by xdotool as a user would: loads a project of
// 100 frames of 640 x 480, "Berechnen", then "Abspielen" for at least 10 s. The window's own
// log of presents (QVELOR_PRESENT_LOG) gives the frame rate as presented and the spread of the
// intervals, and how long "Berechnen" took from the click; qvelor-render's whole run on the
// same project stands beside it. Both screen sizes, 640 x 480 and 800 x 600.
// Usage: playback-rate [PLAY_SECONDS]     (needs Xvfb and xdotool on the PATH)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double PeriodMs = 1000.0 / 60;

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0) return true;
  return false;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir = "", int outFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

bool Finish(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// xdotool's answer on standard output, or "" when it failed.
std::string Xdo(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t pid = Spawn(args, "", out[1]);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  return Finish(pid) ? text : "";
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A display of its own, so that nothing else on the machine draws or types into it.
struct Display {
  pid_t pid = -1;
  std::string name;
};

Display StartXvfb() {
  Display d;
  int fds[2];
  if (pipe(fds) != 0) return d;
  d.pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) d.name = ":" + number;
  return d;
}

// The toolbar button k (the same places the screen tests click), in window coordinates: the
// window is at scale 1, so they are the screen's own.
void ClickButton(const std::string& window, int k) {
  static const int left[16] = {0, 5, 38, 66, 94, 122, 155, 183, 211, 244, 272, 305, 333, 361, 394, 610};
  Xdo({"mousemove", "--window", window, std::to_string(left[k] + 12), "14"});
  Sleep(100);
  Xdo({"click", "1"});
}

struct Entry {
  char what;
  double ms;
  double tookMs;  // a present's own cost: upload, copy, present
};

std::vector<Entry> ReadLog(const fs::path& path) {
  std::vector<Entry> entries;
  std::ifstream in(path);
  char what = 0;
  unsigned long long ns = 0, took = 0;
  while (in >> what >> ns >> took) entries.push_back({what, ns / 1e6, took / 1e6});
  return entries;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

struct Figures {
  double berechnenMs = 0;
  int passes = 0, frames = 0, pollPresents = 0, late = 0;
  double passMs = 0, playedMs = 0;
  std::vector<double> intervals;  // within the passes, between the ends of the presents
  std::vector<double> begun;      // the same between their beginnings: the grid, without the present's cost
  std::vector<double> presentMs;  // the cost of each present by a retrace wait
  int vsyncChanges = 0;           // over the whole run
  bool vsyncRefused = false;
};

// Berechnen: from its click to the last present before the next input. Playback: the presents
// from the play click to the key that stops it, cut into passes at the pauses between them
// (400 ms each, no frame shown).
bool Analyse(const std::vector<Entry>& log, Figures& f) {
  std::vector<size_t> clicks;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].what == 'B') clicks.push_back(i);
    if (log[i].what == 'V' || log[i].what == 'F') ++f.vsyncChanges;
    if (log[i].what == 'X') f.vsyncRefused = true;
  }
  if (clicks.size() < 3) return false;
  const size_t compute = clicks[clicks.size() - 2], play = clicks.back();
  double lastPresent = -1;
  for (size_t i = compute + 1; i < play && log[i].what != 'M' && log[i].what != 'K' && log[i].what != 'B'; ++i)
    if (log[i].what == 'R' || log[i].what == 'P') lastPresent = log[i].ms;
  if (lastPresent < 0) return false;
  f.berechnenMs = lastPresent - log[compute].ms;
  std::vector<double> presents, begins;
  for (size_t i = play + 1; i < log.size() && log[i].what != 'K'; ++i) {
    if (log[i].what != 'R' && log[i].what != 'P') continue;
    // Every present is a picture the user saw: a pass's last frame is presented by the delay
    // of the pause that follows it, not by a retrace wait.
    presents.push_back(log[i].ms);
    begins.push_back(log[i].ms - log[i].tookMs);
    if (log[i].what == 'R') f.presentMs.push_back(log[i].tookMs);
    else ++f.pollPresents;
  }
  if (presents.size() < 2) return false;
  f.playedMs = presents.back() - presents.front();
  double passStart = presents.front();
  int passFrames = 1;
  for (size_t i = 1; i <= presents.size(); ++i) {
    const bool pause = i == presents.size() || presents[i] - presents[i - 1] > 3 * PeriodMs;
    if (pause) {
      if (passFrames > 1) {
        f.passMs += presents[i - 1] - passStart;
        f.frames += passFrames - 1;
        ++f.passes;
      }
      if (i < presents.size()) passStart = presents[i];
      passFrames = 1;
      continue;
    }
    const double interval = presents[i] - presents[i - 1];
    f.intervals.push_back(interval);
    f.begun.push_back(begins[i] - begins[i - 1]);
    if (interval > 1.5 * PeriodMs) ++f.late;
    ++passFrames;
  }
  return !f.intervals.empty();
}

struct Case {
  const char* what;
  int points, radiusLow, radiusHigh;
};

// One run of the program: start, load, compute, play for playSeconds, end by SIGTERM (the
// window backend writes its log on the way out, as on any end).
bool RunInWindow(const fs::path& folder, const fs::path& project, bool big, int playSeconds, Figures& f) {
  const fs::path log = folder / (std::string(big ? "800" : "640") + "_" + project.stem().string() + ".LOG");
  fs::remove(log);
  setenv("QVELOR_PRESENT_LOG", log.c_str(), 1);
  std::vector<std::string> argv = {QVELOR_BINARY};
  if (big) argv.push_back("800x600");
  const pid_t program = Spawn(argv, folder.string());
  unsetenv("QVELOR_PRESENT_LOG");
  if (program < 0) return false;
  std::string window = Xdo({"search", "--sync", "--onlyvisible", "--name", "Quintavelorn"});
  window = window.substr(0, window.find('\n'));
  bool ok = !window.empty();
  if (ok) {
    Xdo({"windowfocus", "--sync", window});
    Sleep(1500);
    ClickButton(window, 3);
    Sleep(1000);
    for (int i = 0; i < 5; ++i) Xdo({"key", "BackSpace"});
    Xdo({"type", "--delay", "30", DosPathFromHost(project.string())});
    Xdo({"key", "Return"});
    Sleep(2000);
    ClickButton(window, 11);
    Sleep(5000);
    ClickButton(window, 12);
    Sleep(playSeconds * 1000);
    Xdo({"key", "Return"});
    Sleep(1000);
  }
  kill(program, SIGTERM);
  int status = 0;
  waitpid(program, &status, 0);
  return ok && Analyse(ReadLog(log), f);
}

double RenderMs(const fs::path& folder, const fs::path& project) {
  std::vector<double> runs;
  for (int r = 0; r < 5; ++r) {
    const fs::path out = folder / "out";
    fs::remove_all(out);
    fs::create_directory(out);
    const auto begin = Clock::now();
    if (!Finish(Spawn({QVELOR_RENDER_BINARY, project.string(), "-o", out.string(), "--quiet"}))) return -1;
    runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  return Percentile(runs, 0.5);
}

void Report(const char* what, const char* screen, const Figures& f, double renderMs) {
  double sum = 0, squares = 0;
  for (double v : f.intervals) sum += v;
  const double mean = sum / static_cast<double>(f.intervals.size());
  for (double v : f.intervals) squares += (v - mean) * (v - mean);
  const double deviation = std::sqrt(squares / static_cast<double>(f.intervals.size()));
  const double fps = f.frames / (f.passMs / 1000);
  std::printf("| %s | %s | %.1f s | %d | %.2f fps (%+.2f %%) | %.3f ms | %.2f / %.2f / %.2f / %.2f ms | %.2f / %.2f / %.2f / %.2f ms | %d | %d | %.2f / %.2f ms | %s | %.0f ms | "
              "%.0f ms | %.2f x |\n",
              what, screen, f.playedMs / 1000, f.frames, fps, (fps / 60 - 1) * 100, deviation,
              *std::min_element(f.intervals.begin(), f.intervals.end()), Percentile(f.intervals, 0.01),
              Percentile(f.intervals, 0.99), *std::max_element(f.intervals.begin(), f.intervals.end()),
              *std::min_element(f.begun.begin(), f.begun.end()), Percentile(f.begun, 0.01), Percentile(f.begun, 0.99),
              *std::max_element(f.begun.begin(), f.begun.end()), f.late,
              f.pollPresents, Percentile(f.presentMs, 0.5), *std::max_element(f.presentMs.begin(), f.presentMs.end()),
              f.vsyncRefused ? "refused" : std::to_string(f.vsyncChanges).c_str(), f.berechnenMs, renderMs, f.berechnenMs / renderMs);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int playSeconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 12;
  std::vector<std::string> missing;
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!OnPath(tool)) missing.push_back(tool);
  if (!missing.empty()) {
    std::fprintf(stderr, "playback-rate: needs Xvfb and xdotool on the PATH; missing:");
    for (const std::string& m : missing) std::fprintf(stderr, " %s", m.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const Display display = StartXvfb();
  if (display.name.empty()) {
    std::fprintf(stderr, "playback-rate: Xvfb did not start\n");
    if (display.pid > 0) kill(display.pid, SIGTERM);
    return 2;
  }
  setenv("DISPLAY", display.name.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("QVELOR_SCALE", "1", 1);
  bench::Picture start;
  const fs::path folder = bench::SamplePairFolder("qvp", start);
  DosFilesInit();
  std::printf("Xvfb %s, 1280 x 1024 x 24; window at scale 1; 100 frames of 640 x 480; playback %d s\n\n", display.name.c_str(),
              playSeconds);
  std::printf("| case | screen | played | frames | rate in the passes | deviation | min / 1 %% / 99 %% / max interval | the same from the presents' starts | "
              "late | poll presents | present, median / max | vsync changes | Berechnen in the window | qvelor-render | ratio |\n"
              "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  const Case cases[] = {{"20 points, radius 40", 20, 40, 40}, {"250 points, radius 20-120", 250, 20, 120}};
  int failures = 0;
  for (const Case& c : cases) {
    const fs::path project = folder / (std::to_string(c.points) + "_" + std::to_string(c.radiusHigh) + ".QVX");
    bench::WriteProject(project, bench::SpreadPoints(c.points, start.width, start.height, c.radiusLow, c.radiusHigh), 100);
    const double renderMs = RenderMs(folder, project);
    for (bool big : {false, true}) {
      Figures f;
      if (renderMs < 0 || !RunInWindow(folder, project, big, playSeconds, f)) {
        std::fprintf(stderr, "playback-rate: the run failed (%s, %s)\n", c.what, big ? "800 x 600" : "640 x 480");
        ++failures;
        continue;
      }
      Report(c.what, big ? "800 x 600" : "640 x 480", f, renderMs);
    }
  }
  kill(display.pid, SIGTERM);
  waitpid(display.pid, nullptr, 0);
  if (std::getenv("PLAYBACK_RATE_KEEP") == nullptr) fs::remove_all(folder);
  else std::fprintf(stderr, "playback-rate: kept %s\n", folder.c_str());
  return failures == 0 ? 0 : 1;
}
