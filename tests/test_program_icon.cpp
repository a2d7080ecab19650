// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon is its "Berechnen" button as the toolbar draws it.
#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

bool ReadRgba(const std::string& path, int& edge, std::vector<Rgba>& pixels) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  edge = static_cast<int>(png.width);
  pixels.resize(static_cast<size_t>(png.width) * png.height);
  const bool ok = png.width == png.height && png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

std::string IconFile(int edge) {
  const std::string size = std::to_string(edge);
  return std::string(QV_ICON_DIR).append("/hicolor/").append(size).append("x").append(size).append("/apps/quintavelorn.png");
}

// The button lies at 3 ... 28 in the 32-pixel icon; the toolbar draws button 11 from x = 305,
// y = 1. With the demo loaded the command is available, so the button shows its colours.
TEST(ProgramIcon, IsTheComputeButtonAsTheToolbarDrawsIt) {
  const std::string dir = MakeTempDir();
  const RunResult r = RunQvelor(
      "click 75 12\nwait 50\nkey Backspace Backspace Backspace Backspace Backspace\n"
      "type D:\\DEMO.QVX\nkey Enter\nwait 200\nmove 320 300\nwait 50\nsnap toolbar.png\n",
      {}, {{"QVELOR_DRIVE_D", (fs::path(QV_SOURCE_DIR) / "data" / "demo").string()}}, dir);
  ASSERT_EQ(r.exitCode, 3) << r.err;
  PngImage screen;
  ASSERT_TRUE(ReadPng((fs::path(dir) / "toolbar.png").string(), screen));
  int edge = 0;
  std::vector<Rgba> icon;
  ASSERT_TRUE(ReadRgba(IconFile(32), edge, icon));
  ASSERT_EQ(edge, 32);
  int drawn = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Rgba p = icon[static_cast<size_t>(y) * 32 + x];
      const bool inButton = x >= 3 && x <= 28 && y >= 3 && y <= 28;
      if (!inButton) {
        EXPECT_EQ(p.a, 0) << x << ", " << y;
        continue;
      }
      if (p.a == 0) continue;  // the two corners the bevel leaves out
      ++drawn;
      EXPECT_EQ((Rgb{p.r, p.g, p.b}), screen.At(305 + x - 3, 1 + y - 3)) << x << ", " << y;
    }
  }
  EXPECT_GE(drawn, 26 * 26 - 2);
}

}  // namespace
