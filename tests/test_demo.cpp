// SPDX-License-Identifier: GPL-3.0-or-later
// The demo project in data/demo: what it holds, and that the renderer and the program open it
// the way the README says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/project_file.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

const fs::path DemoFolder = fs::path(QV_SOURCE_DIR) / "data" / "demo";

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Demo, MorphsTheSamplePairAlongAboutTwentyPointsOnThePictures) {
  const std::vector<uint8_t> bytes = FileBytes(DemoFolder / "DEMO.QVX");
  ProjectContent demo;
  ASSERT_EQ(DecodeProject(bytes.data(), bytes.size(), demo), ProjectRead::Ok);
  EXPECT_EQ(demo.imageNames[1], "D:\\FACE.BMP");
  EXPECT_EQ(demo.imageNames[2], "D:\\CAT.BMP");
  EXPECT_GE(demo.pointCount, 18);
  EXPECT_LE(demo.pointCount, 24);
  for (int i = 1; i <= demo.pointCount; ++i) {
    const ControlPoint& p = demo.points[i];
    EXPECT_TRUE(p.startX >= 0 && p.startX < 320 && p.startY >= 0 && p.startY < 240) << i;
    EXPECT_TRUE(p.endX >= 0 && p.endX < 320 && p.endY >= 0 && p.endY < 240) << i;
  }
}

// Without a drive mapping the renderer finds the pair beside the project; frame 1 is the start
// picture itself and the last frame the end picture.
TEST(Demo, RendersFromItsOwnFolder) {
  const std::string out = MakeTempDir();
  const RunResult r = RunCommand({QVELOR_RENDER_BINARY, (DemoFolder / "DEMO.QVX").string(), "-o", out, "--quiet"},
                                 {{"QVELOR_DRIVE_D", ""}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<uint8_t> face = FileBytes(fs::path(QV_SOURCE_DIR) / "assets" / "FACE.BMP");
  const std::vector<uint8_t> cat = FileBytes(fs::path(QV_SOURCE_DIR) / "assets" / "CAT.BMP");
  const std::vector<uint8_t> first = FileBytes(fs::path(out) / "frame01.bmp");
  const std::vector<uint8_t> last = FileBytes(fs::path(out) / "frame12.bmp");
  ASSERT_EQ(first.size(), face.size());
  ASSERT_EQ(last.size(), cat.size());
  EXPECT_TRUE(std::equal(first.begin() + 54, first.end(), face.begin() + 54));
  EXPECT_TRUE(std::equal(last.begin() + 54, last.end(), cat.begin() + 54));
  EXPECT_FALSE(fs::exists(fs::path(out) / "frame13.bmp"));
}

// The README's way: D: on data/demo, "Lade Projekt", D:\DEMO.QVX. Loaded, the project can be
// computed at once, so the "Berechnen" button is drawn in its colours, not washed out.
TEST(Demo, OpensInTheProgramWithDriveDOnItsFolder) {
  const std::string dir = MakeTempDir();
  const RunResult r = RunQvelor(
      "click 75 12\nwait 50\nkey Backspace Backspace Backspace Backspace Backspace\n"
      "type D:\\DEMO.QVX\nkey Enter\nwait 200\nsnap demo.png\n",
      {}, {{"QVELOR_DRIVE_D", DemoFolder.string()}}, dir);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(r.err.find("tone"), std::string::npos) << r.err;
  PngImage png;
  ASSERT_TRUE(ReadPng((fs::path(dir) / "demo.png").string(), png));
  // The bolt of "Berechnen" (button 11 at x = 305) is yellow only when the command is available.
  bool yellow = false;
  for (int y = 6; y < 22; ++y)
    for (int x = 310; x < 326; ++x) yellow = yellow || png.At(x, y) == (Rgb{255, 255, 0});
  EXPECT_TRUE(yellow);
  // The start picture is on the screen: its first row at the work area's top, as in the file.
  const std::vector<uint8_t> face = FileBytes(fs::path(QV_SOURCE_DIR) / "assets" / "FACE.BMP");
  const size_t topRow = 54 + static_cast<size_t>(239) * 320 * 3;
  EXPECT_EQ(png.At(100, 29), (Rgb{face[topRow + 302], face[topRow + 301], face[topRow + 300]}));
}

}  // namespace
