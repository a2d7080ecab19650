#pragma once
// Runs the real program on the headless backend with a script of input events.
#include <map>
#include <string>
#include <vector>

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Writes the script into workDir (a fresh temporary folder when empty), runs qvelor there with
// QVELOR_SCRIPT set and the given extra environment, and waits for it.
RunResult RunQvelor(const std::string& script, const std::vector<std::string>& args = {},
                    const std::map<std::string, std::string>& env = {}, std::string workDir = "");
// Runs any command line with the given environment; output captured.
RunResult RunCommand(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env = {}, const std::string& workDir = "");
// A new empty temporary folder, removed when the test process ends.
std::string MakeTempDir();
