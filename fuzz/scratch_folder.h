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

// The folder of the process that calls; a forked child gets a folder of its own at its first
// call, and each process removes only its own at exit.
inline const std::filesystem::path& ScratchFolder() {
  struct Owned {
    long pid = 0;
    std::filesystem::path folder;
  };
  // Never destroyed: the exit handler below still needs it after static destructors ran.
  static Owned* owned = new Owned;
  const long pid = static_cast<long>(getpid());
  if (owned->pid != pid) {
    const bool first = owned->pid == 0;
    owned->pid = pid;
    owned->folder = std::filesystem::temp_directory_path() / ("qvfz" + std::to_string(pid));
    std::error_code ignored;
    std::filesystem::remove_all(owned->folder, ignored);
    std::filesystem::create_directories(owned->folder);
    // A forked child inherits the handler, which then finds the child's own pid and folder.
    if (first) {
      std::atexit([] {
        std::error_code ignored;
        if (owned->pid == static_cast<long>(getpid())) std::filesystem::remove_all(owned->folder, ignored);
      });
    }
  }
  return owned->folder;
}

// Writes the bytes as the whole of a file; false when they did not all reach it.
inline bool WriteScratchFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && whole;
}

}  // namespace fuzz
