// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF export's units: images stored as changes to the screen, the nearest palette colour,
// and the sink's round of images with their delays. Files are read back with giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/gif_export.h"
#include "tools/gif_image.h"
#include "tools/gif_remap.h"

namespace {

namespace fs = std::filesystem;

// Encodes small made-up frames as GIF data, decodes it with giflib into the full screen after each
// image, and compares that with the frames that went in. The image functions must give back exact
// colours, while the sink, which reduces true colour to a palette, has to stay within a mean
// error. Decode serves both tests and also reports position, delay and colour table of each image,
// so that the tests can see how little was stored. The nearest-colour search is checked separately
// against trying each palette entry.
uint32_t Packed(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

// The vectors run in parallel, one entry an image. If giflib cannot open or read the data, ok
// stays false and they stay empty.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> screens;  // after each image
  std::vector<GifImageDesc> images;
  std::vector<int> delaysCs;
  std::vector<bool> localTables;
};

// giflib's read callback; UserData holds the buffer and the position reached. Near the end it
// returns fewer bytes than asked, which giflib takes as a read error, so truncated data makes the
// decoding fail.
int ReadMemory(GifFileType* gif, GifByteType* to, int count) {
  auto* source = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), source->first->size() - source->second);
  std::memcpy(to, source->first->data() + source->second, n);
  source->second += n;
  return static_cast<int>(n);
}

// The screen after each image, composited as a viewer does for images that are not disposed.
Decoded Decode(const std::vector<uint8_t>& bytes) {
  Decoded d;
  // Lives on the stack but is used through UserData, so it must last as long as gif does.
  std::pair<const std::vector<uint8_t>*, size_t> source{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadMemory, &error);
  if (gif == nullptr) return d;
  if (DGifSlurp(gif) == GIF_OK) {
    d.ok = true;
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    std::vector<uint32_t> screen(static_cast<size_t>(d.width) * d.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      GraphicsControlBlock control{};
      // Set before the lookup because a zeroed block would make index 0 transparent for an image
      // without a control block.
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, i, &control);
      // An image without a control block would keep mode 0 and fail here as well.
      EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
      const GifImageDesc& desc = image.ImageDesc;
      // An image's own table takes precedence over the file's global one.
      const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
      for (int y = 0; y < desc.Height; ++y)
        for (int x = 0; x < desc.Width; ++x) {
          const int index = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
          // A transparent pixel leaves what earlier images drew, which is how unchanged pixels
          // inside the stored rectangle are kept.
          if (index == control.TransparentColor) continue;
          const GifColorType c = map->Colors[index];
          screen[static_cast<size_t>(desc.Top + y) * d.width + desc.Left + x] = Packed(c.Red, c.Green, c.Blue);
        }
      d.screens.push_back(screen);
      d.images.push_back(desc);
      d.delaysCs.push_back(control.DelayTime);
      // Noted now because closing the file frees the colour maps, after which the ColorMap
      // pointers in the copied descriptions must not be followed.
      d.localTables.push_back(desc.ColorMap != nullptr);
    }
  }
  DGifCloseFile(gif, &error);
  return d;
}

GifPalette RandomPalette(int count, std::mt19937& random) {
  GifPalette p;
  p.count = count;
  // Fills the first count entries alone; valid indices for such a palette are 0 to count - 1.
  for (int i = 0; i < 3 * count; ++i) p.rgb[static_cast<size_t>(i)] = static_cast<uint8_t>(random());
  return p;
}

// A sequence of indexed frames, each with the palette its indices mean.
struct Sequence {
  const char* what;
  int width, height;
  std::vector<GifPalette> palettes;  // one for all frames, or one a frame
  std::vector<std::vector<uint8_t>> frames;
};

Sequence MakeSequence(int which) {
  std::mt19937 random(static_cast<unsigned>(which + 1));
  Sequence s{"", 23, 9, {}, {}};
  // Fixed here for 23 by 9, so pattern fits frames of that size and a case that changes the size
  // has to build its own.
  const size_t pixels = static_cast<size_t>(s.width) * s.height;
  auto pattern = [&](int colours) {
    std::vector<uint8_t> f(pixels);
    for (size_t i = 0; i < pixels; ++i) f[i] = static_cast<uint8_t>((i * 7 + i / 23) % static_cast<size_t>(colours));
    return f;
  };
  switch (which) {
    case 0: {  // the last pixel changes, then nothing, then a band of rows partly
      s.what = "small changes";
      s.palettes = {RandomPalette(200, random)};
      std::vector<uint8_t> f = pattern(200);
      s.frames.push_back(f);
      // The modulo keeps the index inside the 200 colours.
      f[pixels - 1] = static_cast<uint8_t>((f[pixels - 1] + 1) % 200);
      s.frames.push_back(f);
      s.frames.push_back(f);
      // Touches indices 51 to 90 in steps of 3, all in rows 2 and 3, so the stored image is
      // expected at Top 2 with Height 2.
      for (size_t i = 2 * 23 + 5; i < 4 * 23; i += 3) f[i] = 17;
      s.frames.push_back(f);
      s.frames.push_back(s.frames[0]);
      break;
    }
    case 1: {  // noise fills the code table again and again; no index is left for transparency
      s.what = "noise with 256 colours";
      s.width = 211;
      s.height = 97;
      s.palettes = {RandomPalette(256, random)};
      for (int k = 0; k < 3; ++k) {
        std::vector<uint8_t> f(static_cast<size_t>(s.width) * s.height);
        for (uint8_t& v : f) v = static_cast<uint8_t>(random());
        // The third frame returns to the first, so nearly the whole noise changes back.
        if (k == 2) f = s.frames[0];
        s.frames.push_back(f);
      }
      break;
    }
    case 2: {  // the same colours at other indices must count as unchanged
      s.what = "a palette a frame";
      GifPalette a = RandomPalette(40, random);
      GifPalette b = a;
      // Entry i of b is entry 39 - i of a, so the frame below, with each index v turned into 39 -
      // v, shows the same colours.
      for (int i = 0; i < 40; ++i)
        for (int c = 0; c < 3; ++c) b.rgb[static_cast<size_t>(3 * i + c)] = a.rgb[static_cast<size_t>(3 * (39 - i) + c)];
      s.palettes = {a, b, RandomPalette(3, random)};
      std::vector<uint8_t> f = pattern(40);
      s.frames.push_back(f);
      for (uint8_t& v : f) v = static_cast<uint8_t>(39 - v);
      // After the reversal pixel 30 holds 28, the colour a has at 11; index 0 means a's colour 39,
      // so this one pixel really changes. It must follow the loop, which would otherwise turn it
      // back.
      f[30] = 0;
      s.frames.push_back(f);
      s.frames.push_back(pattern(3));
      break;
    }
    default: {  // the smallest frames and palettes
      s.what = "one pixel, two colours";
      s.width = 1;
      s.height = 1;
      s.palettes = {RandomPalette(2, random)};
      // The step from the second frame to the third changes nothing, even though the frame has a
      // single pixel.
      s.frames = {{0}, {1}, {1}, {0}};
      break;
    }
  }
  return s;
}

TEST(GifImages, ShowExactlyTheFramesTheyFollow) {
  for (int which = 0; which < 4; ++which) {
    const Sequence s = MakeSequence(which);
    SCOPED_TRACE(s.what);
    const bool local = s.palettes.size() > 1;
    auto paletteOf = [&](size_t k) { return &s.palettes[local ? k : 0]; };
    std::vector<uint8_t> file;
    // With a palette a frame there is no global table, and each image must bring its own.
    AppendGifHead(s.width, s.height, local ? nullptr : &s.palettes[0], file);
    for (size_t k = 0; k < s.frames.size(); ++k) {
      const GifFrame frame{s.frames[k].data(), paletteOf(k)};
      const GifFrame before{k > 0 ? s.frames[k - 1].data() : nullptr, k > 0 ? paletteOf(k - 1) : nullptr};
      // The delay differs from image to image, 3, 4, 5 and so on, so a delay attached to the wrong
      // image is noticed. The first image gets no predecessor.
      AppendGifImage(s.width, s.height, frame, k > 0 ? &before : nullptr, local, static_cast<int>(k) + 3, file);
    }
    AppendGifTrailer(file);
    const Decoded d = Decode(file);
    ASSERT_TRUE(d.ok);
    // Must hold before the loops below index the screens by frame.
    ASSERT_EQ(d.screens.size(), s.frames.size());
    EXPECT_EQ(d.width, s.width);
    for (size_t k = 0; k < s.frames.size(); ++k) {
      EXPECT_EQ(d.delaysCs[k], static_cast<int>(k) + 3);
      EXPECT_EQ(d.localTables[k], local);
      const GifPalette& p = *paletteOf(k);
      for (size_t i = 0; i < s.frames[k].size(); ++i) {
        const size_t at = 3 * static_cast<size_t>(s.frames[k][i]);
        ASSERT_EQ(d.screens[k][i], Packed(p.rgb[at], p.rgb[at + 1], p.rgb[at + 2])) << "image " << k << " pixel " << i;
      }
    }
    const GifImageDesc& first = d.images[0];
    EXPECT_EQ(first.Width * first.Height, s.width * s.height) << "the first image is whole";
    if (which == 0) {
      // The changed pixel is number 206 = 8 * 23 + 22, hence column 22 of row 8.
      EXPECT_EQ(d.images[1].Left, 22);
      EXPECT_EQ(d.images[1].Top, 8);
      EXPECT_EQ(d.images[1].Width * d.images[1].Height, 1) << "only the pixel that changed";
      // An unchanged frame still needs an image to carry its delay, so one pixel is stored instead
      // of none.
      EXPECT_EQ(d.images[2].Width * d.images[2].Height, 1) << "an unchanged frame";
      EXPECT_EQ(d.images[3].Top, 2);
      EXPECT_EQ(d.images[3].Height, 2);
    }
    if (which == 2) {
      // Nearly all indices differ from the frame before, so this holds only if colours are
      // compared, not indices.
      EXPECT_EQ(d.images[1].Width * d.images[1].Height, 1) << "only index 30's colour changed";
    }
  }
}

TEST(NearestColour, FindsTheClosestEntryForEveryColour) {
  std::mt19937 random(5);
  for (const int count : {1, 3, 255}) {
    const GifPalette palette = RandomPalette(count, random);
    const NearestColour nearest(palette);
    // Squared distance, at most 3 * 255 * 255 = 195075, so int is ample.
    auto distance = [&](int p, int r, int g, int b) {
      const uint8_t* c = &palette.rgb[3 * static_cast<size_t>(p)];
      return (r - c[0]) * (r - c[0]) + (g - c[1]) * (g - c[1]) + (b - c[2]) * (b - c[2]);
    };
    for (int r = 0; r < 256; r += 5)
      for (int g = 0; g < 256; g += 3)
        for (int b = 0; b < 256; b += 7) {
          int best = distance(0, r, g, b);
          for (int p = 1; p < count; ++p) best = std::min(best, distance(p, r, g, b));
          // Compares distances rather than entries, because two entries can be equally near and
          // either is then a right answer.
          ASSERT_EQ(distance(nearest.Find(r, g, b), r, g, b), best) << count << ": " << r << " " << g << " " << b;
        }
  }
}

// Four frames of 16 x 8: the top half stays, the bottom half fades from dark to light (a
// dithered error flows sideways and down, never up into the still rows).
std::vector<std::vector<uint8_t>> FadingFrames() {
  std::vector<std::vector<uint8_t>> frames(4, std::vector<uint8_t>(16 * 8 * 4, 0));
  for (int k = 0; k < 4; ++k)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        uint8_t* p = &frames[static_cast<size_t>(k)][static_cast<size_t>(y * 16 + x) * 4];
        // The top level does not depend on k, so rows 0 to 3 are equal in all four frames, while
        // the bottom rises by 60 a frame. The casts below keep the low byte: 20 * 13 = 260 is
        // stored as 4.
        const int level = y < 4 ? 20 * x : 40 + 60 * k + 3 * x;
        p[0] = static_cast<uint8_t>(level);  // blue
        p[1] = static_cast<uint8_t>(255 - level);
        p[2] = static_cast<uint8_t>(x * 16);
      }
  return frames;
}

TEST(GifSink, PlaysEachStepForItsOwnTime) {
  struct Case {
    const char* what;
    PlaybackSettings playback;
    GifPalettes palettes;
    std::vector<int> frames;  // shown, from 0
    std::vector<int> delaysCs;
  };
  // The settings are in milliseconds and the delays in hundredths of a second. A step of 45
  // becomes 5, and the first and last frame, held 125 longer, get 170 and so 17. Back and forth,
  // the two turning frames are shown once a round, which makes six steps of four frames.
  const Case cases[] = {
      {"back and forth", {100, 0, false}, GifPalettes::Global, {0, 1, 2, 3, 2, 1}, {10, 10, 10, 10, 10, 10}},
      {"forward, held", {45, 125, true}, GifPalettes::Global, {0, 1, 2, 3}, {17, 5, 5, 17}},
      {"a palette a frame", {40, 0, false}, GifPalettes::PerFrame, {0, 1, 2, 3, 2, 1}, {4, 4, 4, 4, 4, 4}},
  };
  const std::vector<std::vector<uint8_t>> frames = FadingFrames();
  const fs::path path = fs::temp_directory_path() / ("qv-gif-sink-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".gif");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::unique_ptr<FrameSink> sink = MakeGifSink(path.string(), c.playback, c.palettes, error);
    ASSERT_TRUE(sink) << error;
    // Frames are numbered from 1 for the sink but from 0 in the vector.
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(sink->Take(FrameView{k + 1, 16, 8, frames[static_cast<size_t>(k)].data()}, error));
    ASSERT_TRUE(sink->Finish(error)) << error;
    // The sink is finished and destroyed before the file is read, so nothing it wrote can still be
    // on its way.
    sink.reset();
    std::vector<uint8_t> bytes(fs::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    // All cases use the same path, so each clears it for the next.
    fs::remove(path);
    const Decoded d = Decode(bytes);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.screens.size(), c.frames.size());
    EXPECT_EQ(d.delaysCs, c.delaysCs);
    for (size_t s = 0; s < c.frames.size(); ++s) {
      EXPECT_EQ(d.localTables[s], c.palettes == GifPalettes::PerFrame);
      const std::vector<uint8_t>& truth = frames[static_cast<size_t>(c.frames[s])];
      double sum = 0;
      for (size_t i = 0; i < d.screens[s].size(); ++i) {
        const uint32_t v = d.screens[s][i];
        // The decoded value has red on top, while the source pixel is stored blue first, hence the
        // offsets 2, 1 and 0.
        sum += std::abs(static_cast<int>(v >> 16) - truth[4 * i + 2]) + std::abs(static_cast<int>(v >> 8 & 255) - truth[4 * i + 1]) +
               std::abs(static_cast<int>(v & 255) - truth[4 * i]);
      }
      // 16 * 8 = 128 pixels with three channels each: the mean error of a channel must stay below
      // 4 levels, as a palette cannot match each colour exactly.
      EXPECT_LT(sum / (3.0 * 128), 4.0) << "step " << s;
      // A frame shown again on the way back looks as it did on the way there.
      for (size_t t = 0; t < s; ++t)
        if (c.frames[t] == c.frames[s]) {
          EXPECT_EQ(d.screens[t], d.screens[s]) << "steps " << t << " and " << s;
        }
    }
    if (c.palettes == GifPalettes::Global) {
      // Row 4 is the first that fades. With a palette a frame this is not required, since the same
      // source colour may come out differently under another palette.
      for (size_t s = 1; s < c.frames.size(); ++s) EXPECT_GE(d.images[s].Top, 4) << "the still top half is not stored again";
    }
  }
}

}  // namespace
