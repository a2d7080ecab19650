// SPDX-License-Identifier: GPL-3.0-or-later
// Random sessions of the real program, headless, each in a scratch drive of its own:
//   qv_random_session [--actions N] [--snaps N] [--program FILE] [--keep] SEED...
// For each seed it writes a script of N user actions (default 1000, some thousand script
// lines; --snaps N adds a snapshot after every N actions, into the scratch drive C:), runs the program on it and checks that the run ended by the script ("script
// ended", never "script stuck" nor the wall-clock limit), that no sanitizer reported, that
// the open descriptors did not grow, that nothing was held open for writing outside the
// scratch folder, that the program left no temporary file or folder behind, and that each
// project file it saved holds what the session had then. Every fourth seed runs on the
// 800 x 600 screen. A failed seed keeps its folder, script included, for replaying.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "files/project_file.h"
#include "tests/session/session_drive.h"
#include "tests/session/session_run.h"
#include "tests/session/session_script.h"

namespace {

namespace fs = std::filesystem;

// Wall-clock seconds a session may take in the sanitizer build before it counts as a hang.
constexpr int LimitSeconds = 900;
// Descriptors a session may hold at its end beyond those at its start: the two pictures of
// the pair stay open.
constexpr int DescriptorSlack = 4;

// What an ended program may not leave: its private folder in the temporary folder, a hidden
// temporary of a file being saved. The drive holds no hidden names of its own.
std::vector<std::string> LeftBehind(const SessionDrive& drive) {
  std::vector<std::string> left;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(drive.root + "/tmp", error))
    left.push_back(e.path().string());
  for (const std::string& top : {drive.driveC, drive.driveD})
    for (auto it = fs::recursive_directory_iterator(top, error); it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->path().filename().string().rfind('.', 0) == 0) left.push_back(it->path().string());
  return left;
}

std::vector<std::string> Findings(const SessionRun& run, const SessionDrive& drive) {
  std::vector<std::string> found;
  for (const std::string& file : LeftBehind(drive)) found.push_back("left behind: " + file);
  if (run.timedOut) found.push_back("no end within " + std::to_string(LimitSeconds) + " s: a real hang");
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"})
    if (run.err.find(report) != std::string::npos) found.push_back(std::string("sanitizer report (") + report + ")");
  if (run.err.find("script stuck") != std::string::npos) found.push_back("script stuck");
  std::string last = run.err;
  while (!last.empty() && last.back() == '\n') last.pop_back();
  last = last.substr(last.find_last_of('\n') == std::string::npos ? 0 : last.find_last_of('\n') + 1);
  if (!run.timedOut && (run.exitCode != 3 || last != "script ended"))
    found.push_back("ended with exit code " + std::to_string(run.exitCode) + " and \"" + last + "\"");
  // A sample may fall while a file is open for a moment; a leak keeps the count up, so the
  // fewest descriptors of the run's last quarter are compared with those at its start.
  const std::vector<int>& counts = run.descriptorCounts;
  if (counts.size() >= 4) {
    const int settled = *std::min_element(counts.end() - static_cast<long>(counts.size() / 4), counts.end());
    if (settled > counts.front() + DescriptorSlack) {
      std::string open;
      for (const std::string& d : run.lastDescriptors) open += "\n    " + d;
      found.push_back("open descriptors grew from " + std::to_string(counts.front()) + " to " +
                      std::to_string(settled) + ":" + open);
    }
  }
  for (const std::string& file : run.writtenOutside) found.push_back("written outside the scratch folder: " + file);
  return found;
}

// A DOS name on the session's drive C: as its host path.
std::string HostPathOnC(const SessionDrive& drive, std::string dosName) {
  std::replace(dosName.begin(), dosName.end(), '\\', '/');
  return drive.driveC + dosName.substr(2);
}

std::string Describe(const ProjectContent& c) {
  std::string text = std::to_string(c.pointCount) + " points, " + std::to_string(c.frameCount) + " frames, scale " +
                     std::to_string(c.displayScale) + ", names \"" + c.imageNames[1] + "\" \"" + c.imageNames[2] + "\"";
  for (uint16_t i = 1; i <= c.pointCount && i <= 20; ++i)
    text += " (" + std::to_string(c.points[i].startX) + ", " + std::to_string(c.points[i].startY) + ")";
  return text;
}

// Every project file the session wrote holds what the model says was saved last: the
// points' start positions, the options, and names exactly when a pair was loaded.
std::vector<std::string> ProjectFindings(const SessionScript& session, const SessionDrive& drive) {
  std::vector<std::string> found;
  for (const auto& [name, want] : session.projects) {
    const std::string path = HostPathOnC(drive, name);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ProjectContent got;
    if (DecodeProject(bytes.data(), bytes.size(), got) != ProjectRead::Ok) {
      found.push_back(name + ": cannot be read back");
      continue;
    }
    bool same = got.pointCount == want.points.size() && got.frameCount == want.options.frames &&
                got.displayScale == want.options.scale &&
                std::lround(static_cast<double>(got.startBlend) * 1000) == want.options.startBlend &&
                std::lround(static_cast<double>(got.endBlend) * 1000) == want.options.endBlend &&
                (!got.imageNames[1].empty() && !got.imageNames[2].empty()) == want.loaded;
    for (size_t i = 0; same && i < want.points.size(); ++i)
      same = got.points[i + 1].startX == want.points[i].x && got.points[i + 1].startY == want.points[i].y - 29;
    if (!same) found.push_back(name + " holds " + Describe(got) + "; expected " + std::to_string(want.points.size()) +
                               " points, " + std::to_string(want.options.frames) + " frames");
  }
  return found;
}

bool RunSeed(uint32_t seed, const SessionPlan& plan, const std::string& programFile, bool keep) {
  std::error_code error;
  const fs::path root = fs::temp_directory_path() / ("qvsession-" + std::to_string(seed) + "-" +
                                                       std::to_string(static_cast<long>(::getpid())));
  fs::remove_all(root, error);
  fs::create_directories(root, error);
  SessionDrive drive;
  if (error || !PrepareSessionDrive(fs::canonical(root).string(), programFile, drive)) return false;
  const SessionScript session = WriteSessionScript(plan);
  const std::string& script = session.text;
  const std::string scriptFile = drive.root + "/session.txt";
  std::ofstream(scriptFile, std::ios::binary) << script;
  const SessionRun run = RunSession(drive, scriptFile, plan.large, LimitSeconds);
  std::vector<std::string> found = Findings(run, drive);
  if (found.empty()) found = ProjectFindings(session, drive);
  const long lines = std::count(script.begin(), script.end(), '\n');
  const auto [low, high] = std::minmax_element(run.descriptorCounts.begin(), run.descriptorCounts.end());
  std::printf("seed %u: %d actions at %s, %ld lines, %zu projects checked, descriptors %d ... %d: %s\n", seed,
              plan.actions, plan.large ? "800 x 600" : "640 x 480", lines, session.projects.size(),
              run.descriptorCounts.empty() ? 0 : *low, run.descriptorCounts.empty() ? 0 : *high,
              found.empty() ? "ok" : "FAILED");
  for (const std::string& f : found) std::printf("  %s\n", f.c_str());
  if (!found.empty() || keep) {
    std::printf("  scratch folder kept: %s (script %s, standard error %s/stderr.txt)\n", drive.root.c_str(),
                scriptFile.c_str(), drive.root.c_str());
  } else {
    fs::remove_all(root, error);
  }
  std::fflush(stdout);
  return found.empty();
}

int Usage() {
  std::fprintf(stderr, "usage: qv_random_session [--actions N] [--snaps N] [--program FILE] [--keep] SEED...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SessionPlan plan;
  std::string program = QVELOR_BINARY;
  bool keep = false;
  std::vector<uint32_t> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      Usage();
      return 0;
    }
    if (arg == "--keep") {
      keep = true;
    } else if ((arg == "--actions" || arg == "--snaps" || arg == "--program") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--program") program = value;
      else if (arg == "--snaps" && (plan.snapEvery = std::atoi(value.c_str())) < 1) return Usage();
      else if (arg == "--actions" && (plan.actions = std::atoi(value.c_str())) < 1) return Usage();
    } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos && arg.size() < 10) {
      seeds.push_back(static_cast<uint32_t>(std::stoul(arg)));
    } else {
      return Usage();
    }
  }
  if (seeds.empty()) return Usage();
  int failed = 0;
  for (uint32_t seed : seeds) {
    plan.seed = seed;
    plan.large = seed % 4 == 3;  // every fourth seed on the larger screen
    failed += !RunSeed(seed, plan, program, keep);
  }
  return failed == 0 ? 0 : 1;
}
