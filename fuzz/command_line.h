// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fuzz input as a command line: the bytes split at each NUL into arguments after the tool's
// name, as the kernel hands them to main.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct CommandLine {
  std::vector<std::string> args;
  std::vector<char*> argv;  // args as main sees them, ending in nullptr

  CommandLine(const char* tool, const uint8_t* data, size_t size) {
    args.emplace_back(tool);
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
      if (data[i] != 0) {
        arg += static_cast<char>(data[i]);
        continue;
      }
      args.push_back(arg);
      arg.clear();
    }
    if (size > 0) args.push_back(arg);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(args.size()); }
};

// A message must not carry a byte that a terminal acts on: control characters are escaped.
inline bool Printable(const std::string& message) {
  for (unsigned char c : message)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace fuzz
