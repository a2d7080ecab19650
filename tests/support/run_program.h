// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real program on the headless backend with a script of input events.
#include <functional>
#include <map>
#include <string>
#include <vector>

struct RunResult {
  int exitCode = -1;            // 128 + the signal when a signal ended the process
  bool endedBySignal = false;   // the signal ended it, rather than the process itself
  bool interrupted = false;     // the Interruption's signal was sent
  std::string out;  // standard output
  std::string err;  // standard error
  long peakKb = 0;  // the process's largest resident size, its own children included
};

// Whether this build runs under AddressSanitizer, whose shadow memory makes a child's peak
// resident size say nothing of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderSanitizer = true;
#else
constexpr bool UnderSanitizer = false;
#endif
#else
constexpr bool UnderSanitizer = false;
#endif

// A signal sent to the running process once when() (asked every few milliseconds) is true.
struct Interruption {
  int signalNumber = 0;
  std::function<bool()> when;
};

// Writes the script into workDir (a fresh temporary folder when empty) as qvscript.txt, runs
// qvelor there with QVELOR_SCRIPT set, DISPLAY and WAYLAND_DISPLAY removed and the given extra
// environment, and waits for it. An empty value in env removes that variable, so
// {"QVELOR_SCRIPT", ""} runs the windowed path (which then finds no display). A run still going
// after 200 s is killed (exit code 137 and a note on err).
RunResult RunQvelor(const std::string& script, const std::vector<std::string>& args = {},
                    const std::map<std::string, std::string>& env = {}, std::string workDir = "",
                    const Interruption* interruption = nullptr);
// Runs any command line (argv[0] a path, or a name looked up on PATH) with the given environment changes (an empty value
// removes the variable) in workDir; output captured, standard input empty.
RunResult RunCommand(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env = {}, const std::string& workDir = "");
// RunCommand, with the interruption sent while it runs.
RunResult RunCommandInterrupted(const std::vector<std::string>& argv, const Interruption& interruption,
                                const std::map<std::string, std::string>& env = {},
                                const std::string& workDir = "");
// A new empty temporary folder, removed when the test process ends normally. Its name has eight
// characters (TMPDIR or /tmp, then qvXXXXXX), so its DOS path needs no ~N alias.
std::string MakeTempDir();
