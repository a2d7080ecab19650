// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the application shell's screen tests: a work screen on the headless backend
// inside the test process, and comparisons of screen regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/workspace.h"
#include "files/frame_store.h"
#include "platform/screen/graphics_kit.h"
#include "platform/host/headless_test.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "ui/widgets.h"

namespace apptest {

// A fresh program state and a work screen of the given size; the script's lines are what
// the code under test then reads.
inline std::string StartWorkScreen(const std::string& script, int width = 640, int height = 480) {
  App = AppState{};
  App.screenWidth = static_cast<uint16_t>(width);
  App.screenHeight = static_cast<uint16_t>(height);
  FillCommandNames();
  std::string dir = MakeTempDir();
  HostStartHeadlessForTest(script, dir);
  BuildWorkspace();
  return dir;
}

// The frame store can be reserved once per process; tests that draw images share it.
inline void EnsureStoreReserved() {
  static bool reserved = XmsReserve(4096);
  ASSERT_TRUE(reserved);
  App.xmsKb = 4096;
}

inline Rgb LivePixel(int x, int y) {
  uint8_t b = 0, g = 0, r = 0;
  GetPixel(x, y, b, g, r);
  return Rgb{r, g, b};
}

inline std::vector<Rgb> LiveRegion(int x, int y, int w, int h) {
  std::vector<Rgb> out;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) out.push_back(LivePixel(i, j));
  }
  return out;
}

inline std::vector<Rgb> PngRegion(const PngImage& png, int x, int y, int w, int h) {
  std::vector<Rgb> out;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) out.push_back(png.At(i, j));
  }
  return out;
}

// The status line as it looks with this text alone, drawn on the live screen.
inline std::vector<Rgb> ReferenceStatus(const std::string& text) {
  const int w = App.screenWidth;
  const int h = App.screenHeight;
  FillBox(0, h - 19, w, 19, 191, 191, 191);
  App.statusLength = 0;
  ShowStatus(text);
  return LiveRegion(0, h - 19, w, 19);
}

inline std::vector<Rgb> StatusOf(const PngImage& png) {
  return PngRegion(png, 0, png.height - 19, png.width, 19);
}

// Two regions of the same shape; on a difference names the first pixel that differs.
inline ::testing::AssertionResult SameRegion(const std::vector<Rgb>& actual, const std::vector<Rgb>& expected) {
  if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "regions differ in size";
  int differing = 0, first = -1;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (first < 0) first = static_cast<int>(i);
    ++differing;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const Rgb a = actual[first], e = expected[first];
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at index " << first << ": ("
                                       << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ") instead of ("
                                       << int(e.r) << ", " << int(e.g) << ", " << int(e.b) << ")";
}

inline PngImage Snap(const std::string& path) {
  PngImage png;
  EXPECT_TRUE(ReadPng(path, png)) << path;
  return png;
}

inline int CountOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Error beeps the headless backend recorded since it started.
inline int ErrorBeeps() { return CountOf(HostRecordedTones(), "1000:60"); }

}  // namespace apptest
