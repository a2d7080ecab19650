/*
 * The helpers here do no work: runs give a default RunResult with exit code -1, the folder name is
 * empty, and ReadPng returns false.
 */
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

RunResult RunQvelor(const std::string&, const std::vector<std::string>&, const std::map<std::string, std::string>&,
                    std::string) { return {}; }
RunResult RunCommand(const std::vector<std::string>&, const std::map<std::string, std::string>&, const std::string&) {
  return {};
}
std::string MakeTempDir() { return {}; }
bool ReadPng(const std::string&, PngImage&) { return false; }
