// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the tests of the file units: drive D: mapped to a fresh temporary folder,
// host-side file helpers and an independent encoder for bitmap fixtures.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "platform/dos/dos_files.h"
#include "platform/settings.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace files_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// An 8.3 name of its own, so that its DOS name cannot shift while other tests fill /tmp.
inline fs::path NewTempFolder() { return fs::path(MakeTempDir()); }

inline void WriteHostFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutLe(Bytes& b, size_t offset, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetLe(const Bytes& b, size_t offset, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<uint32_t>(b[offset + i]) << (8 * i);
  return v;
}

// The colour byte c (0 blue, 1 green, 2 red) of pixel (x, y), y from the top.
inline uint8_t PatternByte(int x, int y, int c) { return static_cast<uint8_t>(x * 7 + y * 13 + c * 101); }

struct BmpLayout {
  int32_t width = 8;
  int32_t height = 4;
  uint16_t bitCount = 24;
  uint32_t infoSize = 40;
  uint32_t compression = 0;
  uint32_t dataOffset = 0;  // 0: right after the headers (and an 8-bit palette)
};

// A bottom-up bitmap whose pixels follow PatternByte; the height may be negative (top-down).
inline Bytes MakeBmp(const BmpLayout& s) {
  const uint32_t absHeight = static_cast<uint32_t>(s.height < 0 ? -s.height : s.height);
  const uint32_t stride = ((static_cast<uint32_t>(s.width) * s.bitCount / 8) + 3) & ~3u;
  const uint32_t palette = s.bitCount == 8 ? 1024 : 0;
  const uint32_t offset = s.dataOffset ? s.dataOffset : 14 + s.infoSize + palette;
  Bytes b(offset + stride * absHeight, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe(b, 2, static_cast<uint32_t>(b.size()), 4);
  PutLe(b, 10, offset, 4);
  PutLe(b, 14, s.infoSize, 4);
  PutLe(b, 18, static_cast<uint32_t>(s.width), 4);
  PutLe(b, 22, static_cast<uint32_t>(s.height), 4);
  PutLe(b, 26, 1, 2);
  PutLe(b, 28, s.bitCount, 2);
  PutLe(b, 30, s.compression, 4);
  if (s.bitCount == 24) {
    for (uint32_t y = 0; y < absHeight; ++y) {
      const size_t row = offset + static_cast<size_t>(stride) * (absHeight - 1 - y);
      for (int x = 0; x < s.width; ++x)
        for (int c = 0; c < 3; ++c) b[row + 3 * x + c] = PatternByte(x, static_cast<int>(y), c);
    }
  }
  return b;
}

// One reservation per test binary: the store allows only one.
inline void EnsureFrameStore() {
  static const bool reserved = [] {
    HostSettings s = Settings();
    s.xmsKb = 16384;
    OverrideSettings(s);
    return XmsReserve(16384);
  }();
  ASSERT_TRUE(reserved);
}

// Ignoring SIGXFSZ turns writes past the limit into plain failures, as a full disk gives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

// ---- Screen-level scripts --------------------------------------------------------------

// A click on toolbar button k, and time for the command to take the next lines itself.
inline std::string ClickButton(int k) {
  static const int left[16] = {0, 5, 38, 66, 94, 122, 155, 183, 211, 244, 272, 305, 333, 361, 394, 610};
  const std::string x = std::to_string(left[k] + 12);
  return "wait 50\nmove " + x + " 14\nwait 20\nclick " + x + " 14\nwait 50\n";
}

// Types a name into the file selector, whose name field starts out holding "*.bmp" or "*.qvx".
inline std::string PickFile(const std::string& name) {
  std::string keys;
  for (int i = 0; i < 5; ++i) keys += "key Backspace\n";
  return keys + "type " + name + "\nkey Enter\n";
}

// Confirms the exit box, so that a run ends as a user ends it.
inline std::string ExitProgram() { return ClickButton(1) + "click 290 250\n"; }

inline int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> rgb;  // top row first
  std::array<uint8_t, 3> At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// The pixels of a 24-bit bottom-up bitmap, read without the program's units.
inline Picture ReadPicture(const fs::path& path) {
  const Bytes b = ReadHostFile(path);
  Picture p;
  if (b.size() < 54) return p;
  p.width = static_cast<int>(GetLe(b, 18, 4));
  p.height = static_cast<int>(GetLe(b, 22, 4));
  const size_t offset = GetLe(b, 10, 4), stride = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t{3};
  if (b.size() < offset + stride * p.height) return Picture{};
  for (int y = 0; y < p.height; ++y) {
    const size_t row = offset + stride * (p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) p.rgb.push_back({b[row + 3 * x + 2], b[row + 3 * x + 1], b[row + 3 * x]});
  }
  return p;
}

// The program's runs in a test: drive D: and the working folder are one fresh folder.
class ProgramRuns : public ::testing::Test {
 protected:
  void SetUp() override { folder = NewTempFolder(); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::map<std::string, std::string> Env() const { return {{"QVELOR_DRIVE_D", folder.string()}}; }
  RunResult Run(const std::string& script) { return RunQvelor(script, {}, Env(), folder.string()); }
  // The run with writes limited to files of `kb` KB, as on a disk that is full.
  RunResult RunOnFullDisk(const std::string& script, int kb) {
    WriteHostFile(folder / "script.txt", Bytes(script.begin(), script.end()));
    std::map<std::string, std::string> env = Env();
    env["QVELOR_SCRIPT"] = (folder / "script.txt").string();
    return RunCommand({"/bin/bash", "-c", "trap '' XFSZ; ulimit -f " + std::to_string(kb) + "; exec \"$0\"", QVELOR_BINARY},
                      env, folder.string());
  }
  bool Snap(const std::string& name, PngImage& png) const { return ReadPng((folder / name).string(), png); }
  fs::path folder;
};

// Drive D: is a fresh folder for every test; App starts from its initial values.
class DriveD : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = NewTempFolder();
    HostSettings s = Settings();
    s.driveFolders[3] = folder.string();
    OverrideSettings(s);
    DosFilesInit();
    App = AppState{};
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path Host(const std::string& name) const { return folder / name; }
  static std::string Dos(const std::string& name) { return "D:\\" + name; }

  fs::path folder;
};

}  // namespace files_test
