// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/screen/graphics_kit.h"
#include "platform/screen/screen_state.h"
#include "platform/screen/vga_screen.h"

namespace {

struct Decoded {
  int width = 0;
  int height = 0;
  // Three bytes per pixel in the order red, green, blue, rows from the top without padding.
  std::vector<uint8_t> rgb;
};

// Reads the file back through libpng's simplified API. After a failed finish, width and height are
// already set, so the result counts only when this returns true.
bool Decode(const std::string& path, Decoded& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Overrides the format found in the file, so libpng converts to 8-bit RGB. It must come before
  // PNG_IMAGE_SIZE, which reckons with this format.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::vector<uint8_t> PixelAt(const Decoded& d, int x, int y) {
  // In a picture 4 wide, (3, 2) starts at (2 * 4 + 3) * 3 = 33, the last three of 36 bytes.
  const size_t i = (static_cast<size_t>(y) * d.width + x) * 3;
  return {d.rgb[i], d.rgb[i + 1], d.rgb[i + 2]};
}

class PngWriter : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) {
    // A file left by an earlier run is removed, so a test can neither decode an old picture nor
    // mistake it for one just written.
    const std::string path = ::testing::TempDir() + "qv_png_writer_" + name;
    std::remove(path.c_str());
    return path;
  }
};

TEST_F(PngWriter, TrueColourSnapshotShowsTheVisibleSurfaceOnly) {
  ResetTrueColorSurface(4, 3);
  Screen().mode = ScreenMode::TrueColor;
  XorOff();
  PutPixel(0, 0, 0x30, 0x20, 0x10);  // blue, green, red
  PutPixel(3, 2, 0xFF, 0x00, 0x80);
  VLine(4, 0, 4, 9, 9, 9);           // the guard column and row are never shown
  HLine(0, 3, 5, 9, 9, 9);
  const std::string path = Path("true.png");
  ASSERT_TRUE(WriteScreenPng(path));
  Decoded d;
  ASSERT_TRUE(Decode(path, d));
  EXPECT_EQ(d.width, 4);
  EXPECT_EQ(d.height, 3);
  EXPECT_EQ(PixelAt(d, 0, 0), (std::vector<uint8_t>{0x10, 0x20, 0x30}));
  // Also checks the row step: with the guard column a surface row takes 5 pixels, not 4, and a
  // wrong step would fetch another pixel here.
  EXPECT_EQ(PixelAt(d, 3, 2), (std::vector<uint8_t>{0x80, 0x00, 0xFF}));
  EXPECT_EQ(PixelAt(d, 3, 0), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(PngWriter, VgaSnapshotGoesThroughThePaletteWidenedToEightBits) {
  SetVideoMode(0x13);
  VgaPutPixel(0, 0, 12);      // light red (63, 21, 21)
  VgaPutPixel(319, 199, 1);   // blue (0, 0, 42)
  VgaSetPalette(200, 1, 32, 62);
  VgaPutPixel(5, 7, 200);
  const std::string path = Path("vga.png");
  ASSERT_TRUE(WriteScreenPng(path));
  Decoded d;
  ASSERT_TRUE(Decode(path, d));
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 200);
  EXPECT_EQ(PixelAt(d, 0, 0), (std::vector<uint8_t>{255, 85, 85}));
  EXPECT_EQ(PixelAt(d, 319, 199), (std::vector<uint8_t>{0, 0, 170}));
  // Six bits widen as v * 4 + v / 16: 1 gives 4, 32 gives 128 + 2 = 130, 62 gives 248 + 3 = 251. A
  // plain shift would stop at 252 for full brightness.
  EXPECT_EQ(PixelAt(d, 5, 7), (std::vector<uint8_t>{4, 130, 251}));
  EXPECT_EQ(PixelAt(d, 1, 0), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(PngWriter, NothingToSnapOnTheTextScreen) {
  Screen().mode = ScreenMode::Text;
  const std::string path = Path("text.png");
  EXPECT_FALSE(WriteScreenPng(path));
  // A refused snapshot must not leave even an empty file behind.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(file, nullptr);
  if (file != nullptr) std::fclose(file);
}

TEST_F(PngWriter, UnwritablePathFails) {
  // The screen itself can be snapped in this mode, so only the missing folder can cause the
  // failure.
  SetVideoMode(0x13);
  EXPECT_FALSE(WriteScreenPng(::testing::TempDir() + "no_such_folder_qv/x.png"));
}

TEST_F(PngWriter, TrueColourWithoutASurfaceFails) {
  Screen().mode = ScreenMode::TrueColor;
  // The size promises pixels that the empty buffer lacks, so the writer has to check the buffer
  // before reading from it.
  Screen().width = 640;
  Screen().height = 480;
  Screen().trueColor.clear();
  EXPECT_FALSE(WriteScreenPng(Path("none.png")));
}

}  // namespace
