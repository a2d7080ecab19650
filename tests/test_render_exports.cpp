// SPDX-License-Identifier: GPL-3.0-or-later
// The exports of qvelor-render: GIF, videos, contact sheet and PNG frames, and their failures.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "tools/playback_order.h"
#include "tools/scaled_export.h"
#include "tools/sheet_export.h"
#include "tools/video_export.h"
#include "tools/video_module_loader.h"

namespace {

using namespace render_test;

TEST(PlaybackOrder, GoesThereAndBackWithoutRepeatingTheEnds) {
  // For two or more frames the order has 2n - 2 entries. With n = 3 it is 0, 1, 2, 1, and a
  // looping player then goes on with 0, so neither end is shown twice in a row.
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {1, {0}}, {2, {0, 1}}, {3, {0, 1, 2, 1}}, {5, {0, 1, 2, 3, 4, 3, 2, 1}}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(PlaybackOrder(n), expected) << n;
}

TEST(PlaybackSteps, HoldsOnlyTheEndFramesInEitherDirection) {
  struct Case {
    int n;
    bool forward;
    std::vector<std::pair<int, int>> steps;  // frame, delay
  };
  const Case cases[] = {{4, false, {{0, 150}, {1, 100}, {2, 100}, {3, 150}, {2, 100}, {1, 100}}},
                        {4, true, {{0, 150}, {1, 100}, {2, 100}, {3, 150}}},
                        {1, false, {{0, 150}}}};
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const PlaybackStep& s : PlaybackSteps(c.n, PlaybackSettings{100, 50, c.forward}))
      got.emplace_back(s.frame, s.delayMs);
    EXPECT_EQ(got, c.steps) << c.n << (c.forward ? " forward" : " back and forth");
  }
}

// The sizes include very flat and very narrow frames, a single frame and counts that do not fill a
// grid, because rounding in the layout shows up there first.
TEST(SheetLayout, HoldsEveryFrameInAnAboutSquareGrid) {
  struct Case {
    int count, width, height;
  };
  for (const Case& c : {Case{8, 64, 40}, Case{3, 320, 240}, Case{100, 640, 480}, Case{100, 4, 480},
                        Case{1, 21, 13}, Case{17, 640, 1}}) {
    SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.width) + " x " + std::to_string(c.height));
    const SheetLayout layout = LayOutSheet(c.count, c.width, c.height);
    EXPECT_GE(layout.columns * layout.rows, c.count);
    // All rows but the last must hold fewer places than there are frames, which means that the
    // last row has at least one.
    EXPECT_LT((layout.rows - 1) * layout.columns, c.count) << "a whole empty row";
    EXPECT_GE(layout.cellWidth, c.width + 1);
    EXPECT_GE(layout.cellWidth, 24) << "room for a three-digit number";
    int x = 0, y = 0;
    // The last frame is the one farthest down, so its origin is enough to check the lower edge.
    // Below it 16 more pixel rows must remain within the sheet.
    SheetFrameOrigin(layout, c.count - 1, c.width, x, y);
    EXPECT_LE(x + c.width, layout.width);
    EXPECT_LE(y + c.height + 16, layout.height);
    const double aspect = static_cast<double>(layout.width) / layout.height;
    // Few frames, a single column or a single row cannot be expected to come near a square, so the
    // aspect is checked just for real grids of eight frames or more.
    if (c.count >= 8 && layout.columns > 1 && layout.columns < c.count) {
      EXPECT_GT(aspect, 0.4);
      EXPECT_LT(aspect, 2.5);
    }
  }
}

TEST(VideoSize, OnlyH264AndAv1NeedEvenSizes) {
  struct Case {
    int container;
    int width, height, videoWidth, videoHeight;
  };
  for (const Case& c : {Case{QV_VIDEO_MP4, 64, 40, 64, 40}, Case{QV_VIDEO_MP4, 21, 13, 22, 14},
                        Case{QV_VIDEO_WEBM, 21, 13, 21, 13}, Case{QV_VIDEO_MP4, 640, 480, 640, 480},
                        Case{QV_VIDEO_AVIF, 65, 97, 66, 98}, Case{QV_VIDEO_WEBP, 21, 13, 21, 13},
                        Case{QV_VIDEO_APNG, 21, 13, 21, 13}}) {
    SCOPED_TRACE(c.container);
    int w = 0, h = 0;
    VideoSize(c.container, c.width, c.height, w, h);
    EXPECT_EQ(w, c.videoWidth);
    EXPECT_EQ(h, c.videoHeight);
  }
}

// A constant rate shows a hold as whole frames, the nearest count; WebP and APNG keep each
// picture's milliseconds.
TEST(VideoSteps, HoldAtAConstantRateIsWholeFramesElseMilliseconds) {
  struct Case {
    int container, frames, fps, holdMs;
    bool forward;
    std::vector<std::pair<int, int>> steps;  // frame, duration
  };
  const Case cases[] = {
      {QV_VIDEO_MP4, 3, 10, 0, false, {{0, 1}, {1, 1}, {2, 1}, {1, 1}}},
      {QV_VIDEO_WEBM, 3, 10, 250, false, {{0, 4}, {1, 1}, {2, 4}, {1, 1}}},  // 2.5 frames held: 3
      {QV_VIDEO_AVIF, 3, 10, 240, true, {{0, 3}, {1, 1}, {2, 3}}},
      {QV_VIDEO_MP4, 2, 25, 10, true, {{0, 1}, {1, 1}}},  // a quarter frame: none
      {QV_VIDEO_WEBP, 3, 10, 250, false, {{0, 350}, {1, 100}, {2, 350}, {1, 100}}},
      {QV_VIDEO_APNG, 3, 3, 5, true, {{0, 338}, {1, 333}, {2, 338}}},
      {QV_VIDEO_APNG, 1, 120, 60000, false, {{0, 60008}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const VideoStep& s : VideoSteps(c.container, c.frames, VideoTiming{c.fps, c.holdMs, c.forward}))
      got.emplace_back(s.frame, s.duration);
    EXPECT_EQ(got, c.steps) << "container " << c.container << ", " << c.frames << " frames at " << c.fps;
  }
}

TEST(ScaledSize, ShrinksByAShareOrIntoABoxKeepingTheAspect) {
  struct Case {
    int width, height, percent, boxWidth, boxHeight, scaledWidth, scaledHeight;
  };
  for (const Case& c : {Case{640, 480, 50, 0, 0, 320, 240}, Case{640, 480, 100, 0, 0, 640, 480},
                        Case{21, 13, 10, 0, 0, 2, 1}, Case{4, 480, 1, 0, 0, 1, 5},
                        Case{640, 480, 0, 320, 320, 320, 240},   // the width meets the box first
                        Case{640, 480, 0, 1000, 120, 160, 120},  // the height does
                        Case{64, 40, 0, 40, 40, 40, 25}, Case{21, 13, 0, 10, 10, 10, 6},
                        Case{640, 1, 0, 64, 64, 64, 1},          // never less than a pixel
                        Case{320, 240, 0, 640, 480, 320, 240},   // never enlarged
                        Case{320, 240, 0, 65535, 200, 267, 200}}) {
    int w = 0, h = 0;
    ScaledSize(c.width, c.height, c.percent, c.boxWidth, c.boxHeight, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.scaledWidth, c.scaledHeight))
        << c.width << " x " << c.height << " at " << c.percent << "% or into " << c.boxWidth << " x " << c.boxHeight;
  }
}

// The module's scaler keeps a flat colour exactly, whatever the channel's value, and keeps
// the colours of two halves apart: a scaler through YUV would shift both, one that rings
// would leave stripes beside the edge.
TEST(PictureScaler, KeepsFlatColoursAndEdges) {
  std::string error;
  const QvVideoModule* module = LoadVideoModuleAt(QVELOR_VIDEO_MODULE, error);
  ASSERT_NE(module, nullptr) << error;
  constexpr int W = 64, H = 40, ToW = 16, ToH = 10;
  std::vector<uint8_t> from(W * H * 4), to(ToW * ToH * 4, 0xAA);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      uint8_t* p = &from[(static_cast<size_t>(y) * W + x) * 4];
      const bool left = x < W / 2;
      p[0] = left ? 255 : 0, p[1] = left ? 128 : 1, p[2] = left ? 0 : 254, p[3] = 0;
    }
  }
  QvPictureScaler* scaler = module->open_scaler(W, H, ToW, ToH);
  ASSERT_NE(scaler, nullptr);
  ASSERT_EQ(module->scale(scaler, from.data(), to.data()), 1);
  module->close_scaler(scaler);
  for (int y = 0; y < ToH; ++y) {
    for (const int x : {0, 5, 7, 8, 10, 15}) {
      const uint8_t* p = &to[(static_cast<size_t>(y) * ToW + x) * 4];
      const bool left = x < ToW / 2;
      EXPECT_EQ(std::vector<int>(p, p + 4), (left ? std::vector<int>{255, 128, 0, 0} : std::vector<int>{0, 1, 254, 0}))
          << x << ", " << y;
    }
  }
  EXPECT_EQ(module->open_scaler(W, H, 0, ToH), nullptr);
}

// What ReadGif takes from a file. The delays, in hundredths of a second, and the pictures run
// parallel: entry i of both belongs to image i.
struct GifContent {
  int frames = 0;
  int width = 0;
  int height = 0;
  std::vector<int> delaysCs;
  bool loops = false;
  std::vector<std::vector<Rgb>> pictures;
};

bool ReadGif(const std::string& path, GifContent& content) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return false;
  }
  content.frames = gif->ImageCount;
  content.width = gif->SWidth;
  content.height = gif->SHeight;
  std::vector<Rgb> screen(static_cast<size_t>(content.width) * content.height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    content.delaysCs.push_back(control.DelayTime);
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0")
        content.loops = true;
    }
    // Each image changes a rectangle of the screen, its transparent pixels left as they were.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
        if (index == control.TransparentColor) continue;
        const GifColorType c = map->Colors[index];
        screen[static_cast<size_t>(d.Top + y) * content.width + d.Left + x] = Rgb{c.Red, c.Green, c.Blue};
      }
    }
    content.pictures.push_back(screen);
  }
  DGifCloseFile(gif, &error);
  return true;
}

// The pixels of a frame file the renderer wrote as BMP.
std::vector<Rgb> BmpPixels(const Bytes& file) {
  // Offsets 18 and 22 hold the width and height, and the pixels start at 54, after headers of 14
  // and 40 bytes. The code takes 24-bit pixels for granted.
  const int width = static_cast<int>(GetLe(file, 18, 4));
  const int height = static_cast<int>(GetLe(file, 22, 4));
  // Rows are padded to a multiple of four bytes: a width of 21 needs 63 bytes and takes (63 + 3) &
  // ~3 = 64.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<Rgb> pixels;
  for (int y = 0; y < height; ++y) {
    // BMP rows run from the bottom up and store blue first. Reading the last row first and
    // swapping the channels gives top-down RGB, the order that the GIF and PNG pictures have.
    const size_t row = 54 + stride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x)
      pixels.push_back(Rgb{file[row + 3 * x + 2], file[row + 3 * x + 1], file[row + 3 * x]});
  }
  return pixels;
}

// The mean absolute difference per channel, from 0 to 255. Here a must not be empty and b must be
// at least as long, since the size of a drives the loop.
double MeanDifference(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    sum += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
  return sum / (3.0 * static_cast<double>(a.size()));
}

// The same over 4 x 4 blocks: dithering moves error between neighbours, not out of a block.
double BlockDifference(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int width) {
  const int height = static_cast<int>(a.size()) / width;
  double sum = 0;
  int blocks = 0;
  for (int by = 0; by + 4 <= height; by += 4) {
    for (int bx = 0; bx + 4 <= width; bx += 4) {
      // The channels are summed before they are subtracted, so errors of opposite sign cancel: one
      // pixel 8 too bright beside one 8 too dark counts as nothing. Strips at the right and lower
      // edge too small for a whole block are left out, and the picture must hold at least one
      // block.
      int da[3] = {}, db[3] = {};
      for (int y = by; y < by + 4; ++y) {
        for (int x = bx; x < bx + 4; ++x) {
          const Rgb& p = a[static_cast<size_t>(y) * width + x];
          const Rgb& q = b[static_cast<size_t>(y) * width + x];
          da[0] += p.r, da[1] += p.g, da[2] += p.b;
          db[0] += q.r, db[1] += q.g, db[2] += q.b;
        }
      }
      // A block has 16 pixels, so this is the difference between the two block averages of one
      // channel.
      for (int c = 0; c < 3; ++c) sum += std::abs(da[c] - db[c]) / 16.0;
      ++blocks;
    }
  }
  return sum / (3.0 * blocks);
}

// The defaults match no real video, so a probe that fails or prints nothing makes the comparisons
// of its caller fail.
struct Probe {
  std::string codec;
  int width = 0;
  int height = 0;
  int frames = 0;
};

bool FfprobeAvailable() { return RunCommand({"ffprobe", "-version"}).exitCode == 0; }

// With -count_frames ffprobe reads through the stream and reports the number of frames it got,
// rather than trusting a count in the header. The chosen output format is one key=value pair per
// line, which the loop below takes apart.
Probe ProbeVideo(const std::string& path) {
  const RunResult r = RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                                  "-of", "default=noprint_wrappers=1", path});
  Probe probe;
  size_t at = 0;
  while (at < r.out.size()) {
    const size_t end = r.out.find('\n', at);
    const std::string line = r.out.substr(at, end - at);
    // A last line without a newline is still read: find gives npos, substr takes the rest, and
    // moving to the end of the text stops the loop.
    at = end == std::string::npos ? r.out.size() : end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "codec_name") probe.codec = value;
    if (key == "width") probe.width = std::atoi(value.c_str());
    if (key == "height") probe.height = std::atoi(value.c_str());
    if (key == "nb_read_frames") probe.frames = std::atoi(value.c_str());
  }
  return probe;
}

// An animation as its file tells it: the picture size, how often it plays (0: forever) and
// each picture's time.
struct Animation {
  int width = 0;
  int height = 0;
  int plays = -1;
  std::vector<int> durationsMs;
};

// An animated WebP: a RIFF list of chunks, VP8X with the canvas, ANIM with the loop count,
// one ANMF per picture with its duration.
Animation ReadWebp(const Bytes& b) {
  Animation a;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string name(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    const size_t size = GetLe(b, at + 4, 4), data = at + 8;
    if (data + size > b.size()) break;
    if (name == "VP8X") {
      a.width = 1 + static_cast<int>(GetLe(b, data + 4, 3));
      a.height = 1 + static_cast<int>(GetLe(b, data + 7, 3));
    }
    if (name == "ANIM") a.plays = static_cast<int>(GetLe(b, data + 4, 2));
    if (name == "ANMF") a.durationsMs.push_back(static_cast<int>(GetLe(b, data + 12, 3)));
    at = data + size + (size & 1);
  }
  return a;
}

uint32_t GetBe(const Bytes& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}

// An APNG: PNG chunks, IHDR with the size, acTL with the play count, one fcTL per picture
// with its delay as a fraction of a second.
Animation ReadApng(const Bytes& b) {
  Animation a;
  for (size_t at = 8; at + 12 <= b.size();) {
    const size_t size = GetBe(b, at, 4), data = at + 8;
    const std::string name(b.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(data));
    if (data + size + 4 > b.size()) break;
    if (name == "IHDR") {
      a.width = static_cast<int>(GetBe(b, data, 4));
      a.height = static_cast<int>(GetBe(b, data + 4, 4));
    }
    if (name == "acTL") a.plays = static_cast<int>(GetBe(b, data + 4, 4));
    if (name == "fcTL") {
      const uint32_t num = GetBe(b, data + 20, 2), den = GetBe(b, data + 22, 2);
      a.durationsMs.push_back(static_cast<int>(num * 1000 / (den == 0 ? 100 : den)));
    }
    at = data + size + 4;
  }
  return a;
}

// Gives a test a temporary folder with two different source pictures and runs the renderer inside
// it. Tests pass relative export names and then look for the files under dir_. A test that needs
// larger pictures overwrites START.BMP and END.BMP before it renders.
class RenderExports : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    WriteFile(dir_ / "START.BMP", PatternBmp(1, Width, Height));
    WriteFile(dir_ / "END.BMP", PatternBmp(2, Width, Height));
  }

  // The project file is written anew on each call, so successive calls may use different projects.
  // The program and the project go in front of the caller's options.
  RunResult Render(const Project& project, std::vector<std::string> args) {
    WriteFile(dir_ / "demo.qvx", ProjectBytes(project));
    args.insert(args.begin(), {QVELOR_RENDER_BINARY, (dir_ / "demo.qvx").string()});
    return RunCommand(args, {}, dir_.string());
  }

  // Files in the folder whose names say they were left half-written.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    // The search goes down into subfolders, because frame files are written to folders of their
    // own.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (entry.path().extension() == ".part") names.push_back(entry.path().string());
    }
    return names;
  }

  // The BMP frames of the project, as the renderer writes them without exports.
  std::vector<std::vector<Rgb>> BmpFrames(const Project& project) {
    // Frame k of the file names becomes entry k - 1. The names are built with a single digit after
    // the 0, so this works for projects of up to nine frames. A failed run is reported with EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    const fs::path folder = dir_ / "bmp";
    fs::create_directory(folder);
    const RunResult r = Render(project, {"-o", folder.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::vector<Rgb>> frames;
    for (int k = 1; k <= project.frameCount; ++k)
      frames.push_back(BmpPixels(ReadFile(folder / ("frame0" + std::to_string(k) + ".bmp"))));
    return frames;
  }

  static constexpr int Width = 64;
  static constexpr int Height = 40;
  fs::path dir_;
};

TEST_F(RenderExports, EveryExportInOneRunCarriesTheSequence) {
  const Project project;
  // These frames come from a separate run without exports and serve as the reference for the PNG
  // files, the GIF and the sheet alike.
  const std::vector<std::vector<Rgb>> frames = BmpFrames(project);
  fs::create_directory(dir_ / "png");
  const RunResult r = Render(project, {"--gif", "a.gif", "--delay", "40", "--sheet", "sheet.png", "--video",
                                       "a.mp4", "--format", "png", "-o", "png", "--verbose"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("a.gif\n"), std::string::npos) << r.out;
  EXPECT_TRUE(Leftovers().empty());

  // PNG frame files: the very pixels of the BMP ones.
  for (int k = 1; k <= 8; ++k) {
    PngImage png;
    ASSERT_TRUE(ReadPng((dir_ / "png" / ("frame0" + std::to_string(k) + ".png")).string(), png)) << k;
    ASSERT_EQ(png.width, Width);
    ASSERT_EQ(png.height, Height);
    EXPECT_TRUE(png.pixels == frames[k - 1]) << "frame " << k;
  }

  // The GIF: 1 ... 8 ... 2, each frame close to its own picture and closer to it than to any other.
  GifContent gif;
  ASSERT_TRUE(ReadGif((dir_ / "a.gif").string(), gif));
  EXPECT_EQ(gif.width, Width);
  EXPECT_EQ(gif.height, Height);
  EXPECT_TRUE(gif.loops);
  // For eight frames the order has 14 entries, 0 ... 7 ... 1, so GIF frame 8 is compared with
  // frames[6] and GIF frame 13 with frames[1].
  const std::vector<int> order = PlaybackOrder(8);
  ASSERT_EQ(gif.frames, static_cast<int>(order.size()));
  for (int i = 0; i < gif.frames; ++i) {
    // The 40 milliseconds of --delay are 4 hundredths of a second, the unit of the GIF format.
    EXPECT_EQ(gif.delaysCs[i], 4);
    const double own = MeanDifference(gif.pictures[i], frames[order[i]]);
    EXPECT_LT(BlockDifference(gif.pictures[i], frames[order[i]], Width), 4.0) << "GIF frame " << i;
    for (int k = 0; k < 8; ++k) {
      if (k != order[i] && MeanDifference(frames[k], frames[order[i]]) > 2 * own) {
        EXPECT_LT(own, MeanDifference(gif.pictures[i], frames[k])) << "GIF frame " << i << " vs " << k;
      }
    }
  }

  // The sheet: every frame in its cell, unchanged.
  PngImage sheet;
  ASSERT_TRUE(ReadPng((dir_ / "sheet.png").string(), sheet));
  const SheetLayout layout = LayOutSheet(8, Width, Height);
  ASSERT_EQ(sheet.width, layout.width);
  ASSERT_EQ(sheet.height, layout.height);
  for (int k = 1; k <= 8; ++k) {
    int left = 0, top = 0;
    // The origin comes from the same layout function that TEST SheetLayout checks by itself, so
    // this part shows that the pixels really stand where the layout says. ASSERT stops at the
    // first wrong pixel instead of reporting thousands.
    SheetFrameOrigin(layout, k - 1, Width, left, top);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        ASSERT_EQ(sheet.At(left + x, top + y), frames[k - 1][static_cast<size_t>(y) * Width + x]) << k;
  }

  // The skip ends the test, so it stands after the checks that need no ffprobe; those still count
  // on a machine without it.
  if (!FfprobeAvailable()) GTEST_SKIP() << "no ffprobe";
  const Probe probe = ProbeVideo((dir_ / "a.mp4").string());
  EXPECT_EQ(probe.codec, "h264");
  EXPECT_EQ(probe.width, Width);
  EXPECT_EQ(probe.height, Height);
  EXPECT_EQ(probe.frames, 14);
}

// Smooth gradients are where a palette shows bands; dithering keeps each small block's
// average colour.
TEST_F(RenderExports, AGifOfGradientsDoesNotBand) {
  // A width of 160 makes rows of 480 bytes, a multiple of four, so the pixel loop needs no
  // padding. A different width could need padding bytes at the end of each row.
  constexpr int W = 160, H = 120;
  for (int n : {1, 2}) {
    Bytes b = {'B', 'M'};
    PutLe(b, 54 + W * H * 3, 4);
    PutLe(b, 0, 4);
    PutLe(b, 54, 4);
    for (uint32_t v : {40u, static_cast<uint32_t>(W), static_cast<uint32_t>(H)}) PutLe(b, v, 4);
    PutLe(b, 1, 2);
    PutLe(b, 24, 2);
    // The six last header fields are zero except the second, the size of the pixel data.
    for (int i = 0; i < 6; ++i) PutLe(b, i == 1 ? W * H * 3 : 0, 4);
    // Rows are written from the bottom up and the three bytes are blue, green, red, as BMP wants
    // them. The two pictures run their gradients through different channels, which gives the
    // palette many colours to cover.
    for (int y = H - 1; y >= 0; --y) {
      for (int x = 0; x < W; ++x) {
        const uint8_t across = static_cast<uint8_t>(x * 255 / (W - 1));
        const uint8_t down = static_cast<uint8_t>(y * 255 / (H - 1));
        if (n == 1) {
          b.insert(b.end(), {down, static_cast<uint8_t>(255 - across), across});
        } else {
          b.insert(b.end(), {across, down, static_cast<uint8_t>(255 - down)});
        }
      }
    }
    WriteFile(dir_ / (n == 1 ? "START.BMP" : "END.BMP"), b);
  }
  Project project;
  project.points = {MakePoint(80, 60, 82, 58, 30)};
  const std::vector<std::vector<Rgb>> frames = BmpFrames(project);
  const RunResult r = Render(project, {"--gif", "g.gif"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  GifContent gif;
  ASSERT_TRUE(ReadGif((dir_ / "g.gif").string(), gif));
  const std::vector<int> order = PlaybackOrder(8);
  ASSERT_EQ(gif.frames, static_cast<int>(order.size()));
  // The limit is much tighter than the 4.0 allowed for the pattern pictures, because a band would
  // shift the average of whole blocks and not just single pixels.
  for (int i = 0; i < gif.frames; ++i)
    EXPECT_LT(BlockDifference(gif.pictures[i], frames[order[i]], W), 1.5) << "GIF frame " << i;
}

// Divisor 3 makes frames of 21 x 13; --first and --last choose the frames of the videos too.
TEST_F(RenderExports, VideosOfOddFramesAndOfARange) {
  if (!FfprobeAvailable()) GTEST_SKIP() << "no ffprobe";
  Project project;
  project.displayScale = 3;
  // The upper-case ending checks that the kind of video is chosen without regard to case. Two
  // --video options in one run must both be written.
  const RunResult r = Render(project, {"--video", "a.MP4", "--video", "b.webm", "--fps", "25"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const RunResult w = Render(project, {"--video", "a.webm", "--sheet", "part.png", "--first", "2", "--last", "6"});
  ASSERT_EQ(w.exitCode, 0) << w.err;
  EXPECT_TRUE(Leftovers().empty());
  // The comparison is case-sensitive, so the source pictures START.BMP and END.BMP do not count as
  // frame files.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_NE(entry.path().extension(), ".bmp") << "no frame files without -o or --format";

  const Probe mp4 = ProbeVideo((dir_ / "a.MP4").string());
  EXPECT_EQ(mp4.codec, "h264");
  // Frames of 21 x 13 are made even for H.264, while the WebM video below keeps 21 x 13.
  EXPECT_EQ(mp4.width, 22);
  EXPECT_EQ(mp4.height, 14);
  EXPECT_EQ(mp4.frames, 14);
  const RunResult rate = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                     "stream=avg_frame_rate", "-of", "csv=p=0", (dir_ / "a.MP4").string()});
  EXPECT_EQ(rate.out, "25/1\n");
  const Probe both = ProbeVideo((dir_ / "b.webm").string());
  EXPECT_EQ(both.codec, "vp9");
  EXPECT_EQ(both.frames, 14);
  const Probe webm = ProbeVideo((dir_ / "a.webm").string());
  EXPECT_EQ(webm.codec, "vp9");
  EXPECT_EQ(webm.width, 21);
  EXPECT_EQ(webm.height, 13);
  EXPECT_EQ(webm.frames, 8);  // 2 ... 6 ... 3
  PngImage sheet;
  ASSERT_TRUE(ReadPng((dir_ / "part.png").string(), sheet));
  // The range 2 to 6 holds five frames. The sheet shows each once, whereas the video goes there
  // and back with 2 * 5 - 2 = 8.
  const SheetLayout layout = LayOutSheet(5, 21, 13);
  EXPECT_EQ(sheet.width, layout.width);
  EXPECT_EQ(sheet.height, layout.height);
}

// WebP and APNG carry each picture's time, so the held end frames are longer pictures; AVIF
// and MP4 run at a constant rate and repeat them. Both orders, in one run each.
TEST_F(RenderExports, AnimationsPlayInEitherOrderWithTheEndsHeld) {
  if (!FfprobeAvailable()) GTEST_SKIP() << "no ffprobe";
  // SVT-AV1 takes no picture under 64 x 64.
  WriteFile(dir_ / "START.BMP", PatternBmp(1, 128, 96));
  WriteFile(dir_ / "END.BMP", PatternBmp(2, 128, 96));
  struct Case {
    std::string order;
    std::vector<int> timedMs;  // of the WebP's and the APNG's pictures
    int constantFrames;        // in the AVIF and the MP4 at 10 per second
  };
  const Case cases[] = {
      {"pingpong", {350, 100, 100, 100, 100, 100, 100, 350, 100, 100, 100, 100, 100, 100}, 14 + 2 * 3},
      {"forward", {350, 100, 100, 100, 100, 100, 100, 350}, 8 + 2 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const RunResult r = Render(Project{}, {"--video", c.order + ".WebP", "--video", c.order + ".apng", "--video",
                                           c.order + ".avif", "--video", c.order + ".mp4", "--hold", "250",
                                           "--order", c.order});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no encoder's notes";
    EXPECT_TRUE(Leftovers().empty());
    for (const auto& [name, animation] : {std::pair{".WebP", ReadWebp(ReadFile(dir_ / (c.order + ".WebP")))},
                                          std::pair{".apng", ReadApng(ReadFile(dir_ / (c.order + ".apng")))}}) {
      EXPECT_EQ(animation.width, 128) << name;
      EXPECT_EQ(animation.height, 96) << name;
      EXPECT_EQ(animation.plays, 0) << name << " loops forever";
      EXPECT_EQ(animation.durationsMs, c.timedMs) << name;
    }
    const Probe webp = ProbeVideo((dir_ / (c.order + ".WebP")).string());
    EXPECT_EQ(webp.codec, "webp");
    const Probe apng = ProbeVideo((dir_ / (c.order + ".apng")).string());
    EXPECT_EQ(apng.codec, "apng");
    EXPECT_EQ(apng.frames, static_cast<int>(c.timedMs.size())) << "the APNG decodes whole";
    for (const auto& [name, codec] : {std::pair{".avif", "av1"}, std::pair{".mp4", "h264"}}) {
      const Probe probe = ProbeVideo((dir_ / (c.order + name)).string());
      EXPECT_EQ(probe.codec, codec);
      EXPECT_EQ(probe.width, 128) << name;
      EXPECT_EQ(probe.height, 96) << name;
      EXPECT_EQ(probe.frames, c.constantFrames) << name;
    }
  }
  // A single frame is a round of one picture, which both muxers write as a still image.
  const RunResult one = Render(Project{}, {"--video", "one.webp", "--video", "one.apng", "--first", "3", "--last",
                                           "3", "--hold", "100"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  for (const char* name : {"one.webp", "one.apng"}) {
    const Probe probe = ProbeVideo((dir_ / name).string());
    EXPECT_EQ(probe.width, 128) << name;
    EXPECT_EQ(probe.height, 96) << name;
  }
}

// The exports shrink; the frame files keep the program's size. Every export gets the same
// scaled frames, each the average of the pixels it covers.
TEST_F(RenderExports, ScaledExportsAreTheFramesShrunk) {
  const Project project;
  const std::vector<std::vector<Rgb>> frames = BmpFrames(project);
  struct Case {
    std::vector<std::string> size;
    int width, height;
  };
  for (const Case& c : {Case{{"--scale", "50"}, 32, 20}, Case{{"--size", "40x40"}, 40, 25}}) {
    SCOPED_TRACE(c.size[0]);
    fs::remove_all(dir_ / "frames");
    fs::create_directory(dir_ / "frames");
    std::vector<std::string> args = {"--gif", "s.gif", "--sheet", "s.png", "--video", "s.webm", "-o", "frames"};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const RunResult r = Render(project, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(BmpPixels(ReadFile(dir_ / "frames" / "frame01.bmp")), frames[0]) << "frame files unscaled";
    GifContent gif;
    ASSERT_TRUE(ReadGif((dir_ / "s.gif").string(), gif));
    EXPECT_EQ(gif.width, c.width);
    EXPECT_EQ(gif.height, c.height);
    EXPECT_EQ(gif.frames, 14);
    PngImage sheet;
    ASSERT_TRUE(ReadPng((dir_ / "s.png").string(), sheet));
    const SheetLayout layout = LayOutSheet(8, c.width, c.height);
    EXPECT_EQ(sheet.width, layout.width);
    EXPECT_EQ(sheet.height, layout.height);
    if (c.width == 32) {
      // Halved, each pixel is the mean of a 2 x 2 block; the sheet shows it as it is.
      for (int k = 0; k < 8; ++k) {
        int left = 0, top = 0;
        SheetFrameOrigin(layout, k, c.width, left, top);
        for (int y = 0; y < c.height; ++y) {
          for (int x = 0; x < c.width; ++x) {
            int sum[3] = {};
            for (int dy = 0; dy < 2; ++dy) {
              for (int dx = 0; dx < 2; ++dx) {
                const Rgb& p = frames[k][static_cast<size_t>(2 * y + dy) * Width + 2 * x + dx];
                sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
              }
            }
            const Rgb got = sheet.At(left + x, top + y);
            ASSERT_LE(std::abs(got.r - sum[0] / 4.0), 1.0) << k << ": " << x << ", " << y;
            ASSERT_LE(std::abs(got.g - sum[1] / 4.0), 1.0) << k << ": " << x << ", " << y;
            ASSERT_LE(std::abs(got.b - sum[2] / 4.0), 1.0) << k << ": " << x << ", " << y;
          }
        }
      }
    }
    if (!FfprobeAvailable()) continue;
    const Probe webm = ProbeVideo((dir_ / "s.webm").string());
    EXPECT_EQ(webm.width, c.width);
    EXPECT_EQ(webm.height, c.height);
    EXPECT_EQ(webm.frames, 14);
  }
}

TEST_F(RenderExports, BadExportOptionsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string videos =
      ": the name must end in .mp4 (H.264), .webm (VP9), .webp (animated WebP), .avif (AV1) or .apng (animated PNG)";
  const std::vector<Case> cases = {
      {{"--video", "a.avi"}, "--video a.avi" + videos},
      // A still PNG's name is ambiguous beside --format png; an animated one ends in .apng.
      {{"--video", "a.png"}, "--video a.png" + videos},
      {{"--format", "gif"}, "--format gif: bmp or png"},
      {{"--delay", "10"}, "--delay 10: milliseconds from 20 to 655350"},
      {{"--fps", "0"}, "--fps 0: frames per second from 1 to 120"},
      {{"--gif", "x/"}, "--gif needs a file name"},
      {{"--gif", "a.gif", "--sheet", "./a.gif"}, "./a.gif: named for two exports"},
      {{"--video", "v.mp4", "--video", "v.mp4"}, "v.mp4: named for two exports"},
      {{"--sheet"}, "--sheet needs a value"},
      {{"--gif", "a.gif", "--hold", "60001"}, "--hold 60001: milliseconds from 0 to 60000"},
      {{"--gif", "a.gif", "--order", "backwards"}, "--order backwards: pingpong or forward"},
      {{"--gif", "a.gif", "--scale", "0"}, "--scale 0: a percentage from 1 to 100"},
      {{"--gif", "a.gif", "--scale", "101"}, "--scale 101: a percentage from 1 to 100"},
      {{"--gif", "a.gif", "--size", "0x10"}, "--size 0x10: WxH, as 320x240, each from 1 to 65535"},
      {{"--gif", "a.gif", "--size", "320"}, "--size 320: WxH, as 320x240, each from 1 to 65535"},
      {{"--gif", "a.gif", "--size", "65536x2"}, "--size 65536x2: WxH, as 320x240, each from 1 to 65535"},
      {{"--gif", "a.gif", "--size", "32x20", "--scale", "50"},
       "--scale and --size cannot be combined: both set the size of the exports"},
      {{"-o", ".", "--scale", "50"},
       "--scale sizes the exports (--gif, --video, --sheet), and none is asked for; the frame files keep the "
       "program's size"},
      {{"--gif", "x.avif"}, "--gif x.avif: .avif names another format; a GIF ends in .gif"},
      // A file under another format's name would not open as what its name says.
      {{"--gif", "out/x.png"}, "--gif out/x.png: .png names another format; a GIF ends in .gif"},
      {{"--gif", "x.MP4"}, "--gif x.MP4: .mp4 names another format; a GIF ends in .gif"},
      {{"--sheet", "s.gif"}, "--sheet s.gif: .gif names another format; a contact sheet is a PNG, which ends in .png"},
      {{"--sheet", "s.bmp"}, "--sheet s.bmp: .bmp names another format; a contact sheet is a PNG, which ends in .png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult r = Render(Project{}, c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("qvelor-render: " + c.message + "\n"), std::string::npos) << r.err;
  }
}

// No output may replace what the run reads or what another output writes, however it is
// spelled: the run is refused before any file is written.
TEST_F(RenderExports, AnOutputOverItsOwnSourcesOrAnotherOutputIsRefused) {
  WriteFile(dir_ / "demo.qvx", ProjectBytes(Project{}));
  const Bytes project = ReadFile(dir_ / "demo.qvx");
  const Bytes start = ReadFile(dir_ / "START.BMP");
  fs::create_directory(dir_ / "out");
  // Under a name of the export's own format, a source is reached through a hard link.
  fs::create_hard_link(dir_ / "demo.qvx", dir_ / "demo.gif");
  fs::create_hard_link(dir_ / "START.BMP", dir_ / "start.png");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--gif", "./demo.gif"}, 1, "./demo.gif: --gif would overwrite the project"},
      {{"--sheet", "start.png"}, 1, "start.png: --sheet would overwrite the start image"},
      {{"-o", "out", "--format", "png", "--sheet", "out/FRAME05.PNG"}, 1, "out/FRAME05.PNG: --sheet would overwrite frame 5"},
      // Under another format's name the same runs are refused as usage errors, before any of it.
      {{"--gif", "./demo.qvx"}, 2, "--gif ./demo.qvx: .qvx names another format"},
      {{"--sheet", "START.BMP"}, 2, "--sheet START.BMP: .bmp names another format"},
      {{"-o", "out", "--gif", "out/frame02.bmp"}, 2, "--gif out/frame02.bmp: .bmp names another format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> line = {QVELOR_RENDER_BINARY, "demo.qvx"};
    line.insert(line.end(), c.args.begin(), c.args.end());
    const RunResult r = RunCommand(line, {}, dir_.string());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
    EXPECT_EQ(ReadFile(dir_ / "demo.qvx"), project);
    EXPECT_EQ(ReadFile(dir_ / "START.BMP"), start);
  }
  // A frame file that is the end image under another name, through a hard link.
  fs::create_hard_link(dir_ / "END.BMP", dir_ / "out" / "frame03.bmp");
  const RunResult linked = RunCommand({QVELOR_RENDER_BINARY, "demo.qvx", "-o", "out"}, {}, dir_.string());
  EXPECT_EQ(linked.exitCode, 1);
  EXPECT_NE(linked.err.find("out/frame03.bmp: frame 3 would overwrite the end image"), std::string::npos) << linked.err;
}

// A video's name is a file's name, whatever FFmpeg would read in it as a protocol.
TEST_F(RenderExports, AVideosNameIsNeverTakenAsAUrl) {
  if (!FfprobeAvailable()) GTEST_SKIP() << "no ffprobe";
  for (const std::string folder : {"pipe:", "2024-05-01T10:30"}) {
    SCOPED_TRACE(folder);
    fs::create_directory(dir_ / folder);
    const RunResult r = Render(Project{}, {"--video", folder + "/m.webm", "--video", folder + "/m.mp4"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "") << "nothing of the video on standard output";
    EXPECT_TRUE(Leftovers().empty());
    for (const auto& [name, codec] : {std::pair{"m.webm", "vp9"}, std::pair{"m.mp4", "h264"}}) {
      const Probe probe = ProbeVideo("file:" + (dir_ / folder / name).string());
      EXPECT_EQ(probe.codec, codec) << name;
      EXPECT_EQ(probe.frames, 14) << name;
    }
  }
}

// A write that fails, early or late, names the file and leaves neither it nor a temporary.
TEST_F(RenderExports, AFailedExportLeavesNothingBehind) {
  fs::create_directory(dir_ / "taken.gif");
  fs::create_symlink("/dev/null", dir_ / "null.webm");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--gif", "a.gif", "--video", "missing/a.mp4"}, "missing/a.mp4: cannot be created (No such file"},
      {{"--sheet", "s.png", "--gif", "taken.gif"}, "taken.gif: is a folder"},
      {{"--gif", "a.gif", "--video", "null.webm"}, "null.webm: is not a regular file"},
      {{"--gif", "a.gif", "--video", "missing/a.apng"}, "missing/a.apng: cannot be created (No such file"},
      {{"--gif", "a.gif", "--video", "small.avif"},
       "small.avif: SVT-AV1 takes pictures of at least 64 x 64, these are 64 x 40"},
      {{"--gif", "a.gif", "--video", "s.webp", "--scale", "1", "--video", "s.avif"},
       "s.avif: SVT-AV1 takes pictures of at least 64 x 64, these are 2 x 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = Render(Project{}, c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("qvelor-render: " + c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "a.gif"));
    EXPECT_FALSE(fs::exists(dir_ / "s.png"));
    EXPECT_TRUE(Leftovers().empty());
  }

  // Files may not grow beyond 100 KB: the GIF of 320 x 240 frames cannot be finished.
  WriteFile(dir_ / "START.BMP", PatternBmp(1, 320, 240));
  WriteFile(dir_ / "END.BMP", PatternBmp(2, 320, 240));
  WriteFile(dir_ / "demo.qvx", ProjectBytes(Project{}));
  const std::string line = "trap '' XFSZ; ulimit -f 100; exec '" + std::string(QVELOR_RENDER_BINARY) +
                           "' demo.qvx --gif big.gif";
  const RunResult r = RunCommand({"/bin/sh", "-c", line}, {}, dir_.string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("big.gif: cannot be written whole (File too large)"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "big.gif"));
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_TRUE(fs::is_symlink(dir_ / "null.webm"));
}

// A link planted at an output's name is replaced by the output; the file it pointed to,
// elsewhere, keeps its bytes, as the frame bitmaps and the program's saves do.
TEST_F(RenderExports, APlantedLinkIsReplacedNeverWrittenThrough) {
  fs::create_directory(dir_ / "elsewhere");
  fs::create_directory(dir_ / "out");
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"--gif", "link.gif"}, "link.gif"},
      {{"--sheet", "link.png"}, "link.png"},
      {{"--video", "link.webm"}, "link.webm"},
      {{"--video", "link.webp"}, "link.webp"},
      {{"--video", "link.apng", "--scale", "50"}, "link.apng"},
      {{"-o", "out", "--format", "png"}, "out/frame02.png"},
      {{"-o", "out"}, "out/frame03.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const fs::path victim = dir_ / "elsewhere" / "victim";
    WriteFile(victim, Bytes{'o', 'l', 'd'});
    fs::remove(dir_ / c.output);
    fs::create_symlink(victim, dir_ / c.output);
    const RunResult r = Render(Project{}, c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::is_symlink(dir_ / c.output));
    EXPECT_GT(fs::file_size(dir_ / c.output), 3u);
    EXPECT_EQ(ReadFile(victim), (Bytes{'o', 'l', 'd'}));
  }
}

// The renderer loads its video module only for --video, from beside itself or from the
// program's folder of an installation, never from the current folder. A copy of the renderer
// in a tree of its own shows each case; without the module --video is refused before anything
// is written, and every other output still works.
TEST_F(RenderExports, TheVideoModuleIsFoundBesideTheRendererOrInstalled) {
  const fs::path tree = dir_ / "tree";
  fs::create_directories(tree / "bin");
  fs::create_directories(tree / "lib" / "quintavelorn");
  fs::create_directory(dir_ / "frames");
  const fs::path renderer = tree / "bin" / "qvelor-render";
  fs::copy_file(QVELOR_RENDER_BINARY, renderer);
  fs::permissions(renderer, fs::perms::owner_all);
  const fs::path beside = tree / "bin" / "qvelor-video.so";
  const fs::path installed = tree / "lib" / "quintavelorn" / "qvelor-video.so";
  // The current folder is no place to look.
  fs::copy_file(QVELOR_VIDEO_MODULE, dir_ / "qvelor-video.so");
  WriteFile(dir_ / "demo.qvx", ProjectBytes(Project{}));
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {renderer.string(), "demo.qvx"});
    return RunCommand(args, {}, dir_.string());
  };

  struct Case {
    std::string what;
    fs::path module;      // where the module is put, if anywhere
    bool notALibrary;     // a file of that name that is no library
    std::string message;  // empty: the video is written
  };
  const std::vector<Case> cases = {
      {"no module", {}, false,
       "the video module qvelor-video.so, looked for in " + (tree / "bin").string() + " and in " +
           (tree / "lib" / "quintavelorn").string() + ", cannot be loaded: cannot open shared object file"},
      {"a broken one beside", beside, true, "the video module " + beside.string() + " cannot be loaded: "},
      {"beside the renderer", beside, false, ""},
      {"installed", installed, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(beside);
    fs::remove(installed);
    if (c.notALibrary) {
      WriteFile(c.module, Bytes{'n', 'o', 't', '\n'});
    } else if (!c.module.empty()) {
      fs::copy_file(QVELOR_VIDEO_MODULE, c.module);
    }
    const RunResult r = run({"--video", "a.mp4", "--gif", "a.gif", "-o", "frames"});
    if (c.message.empty()) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(fs::is_regular_file(dir_ / "a.mp4"));
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find("qvelor-render: --video: " + c.message), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(dir_ / "a.mp4"));
      EXPECT_FALSE(fs::exists(dir_ / "a.gif"));
      EXPECT_TRUE(fs::is_empty(dir_ / "frames"));
      EXPECT_TRUE(Leftovers().empty());
    }
    fs::remove(dir_ / "a.mp4");
    fs::remove(dir_ / "a.gif");
    for (const auto& entry : fs::directory_iterator(dir_ / "frames")) fs::remove(entry.path());
  }

  // Without --video nothing asks for the module.
  fs::remove(beside);
  fs::remove(installed);
  const RunResult r = run({"--gif", "a.gif", "-o", "frames"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "a.gif"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "frames" / "frame08.bmp"));
  // The scaler is the module's: without it a scaled export is refused, before any of it.
  fs::remove(dir_ / "a.gif");
  const RunResult scaled = run({"--gif", "a.gif", "--size", "32x20"});
  EXPECT_EQ(scaled.exitCode, 1);
  EXPECT_NE(scaled.err.find("qvelor-render: --size: the video module qvelor-video.so, looked for in"),
            std::string::npos)
      << scaled.err;
  EXPECT_FALSE(fs::exists(dir_ / "a.gif"));
}

// An interrupted run removes what it had begun: the temporary files of every export.
TEST_F(RenderExports, AnInterruptedRunLeavesNothingBehind) {
  WriteFile(dir_ / "START.BMP", PatternBmp(1, 320, 240));
  WriteFile(dir_ / "END.BMP", PatternBmp(2, 320, 240));
  Project project;
  // Large pictures, 100 frames and a single thread keep the renderer busy long enough for the
  // signal to arrive before it is done.
  project.frameCount = 100;
  WriteFile(dir_ / "demo.qvx", ProjectBytes(project));
  // A background job of a script ignores SIGINT, so only these two can reach it here.
  for (const char* signalName : {"TERM", "HUP"}) {
    SCOPED_TRACE(signalName);
    // The temporaries are made before the first frame is computed; the signal comes then.
    const std::string line = std::string("'").append(QVELOR_RENDER_BINARY) +
                             "' demo.qvx --threads 1 --gif a.gif --video a.webm --sheet s.png & pid=$!\n"
                             "while [ -z \"$(ls -A | grep '\\.part$')\" ]; do sleep 0.01; done\n"
                             "kill -" + signalName + " $pid; wait $pid; echo $?\n";
    const RunResult r = RunCommand({"/bin/sh", "-c", line}, {}, dir_.string());
    // The shell prints the renderer's status, and 0 would mean that it finished normally, in which
    // case the checks below would prove nothing about an interruption.
    EXPECT_NE(r.out, "0\n") << "the run was not interrupted";
    EXPECT_TRUE(Leftovers().empty());
    for (const char* name : {"a.gif", "a.webm", "s.png"}) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  }
}

}  // namespace
