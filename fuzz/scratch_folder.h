// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host folder of this process alone, removed at exit: parallel fuzz workers (-jobs, -fork)
// each write their input files into their own, so that no worker reads another's file and a
// saved crash input replays as it crashed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline const std::filesystem::path& ScratchFolder() {
  // Never destroyed: the exit handler below still needs it after static destructors ran.
  static const std::filesystem::path* folder = [] {
    auto* made = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("qvfz" + std::to_string(static_cast<long>(getpid()))));
    std::error_code ignored;
    std::filesystem::remove_all(*made, ignored);
    std::filesystem::create_directories(*made);
    return made;
  }();
  static const bool removedAtExit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
  }) == 0;
  (void)removedAtExit;
  return *folder;
}

// Writes the bytes as the whole of a file; false when they did not all reach it.
inline bool WriteScratchFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && whole;
}

}  // namespace fuzz
