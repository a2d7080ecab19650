// SPDX-License-Identifier: GPL-3.0-or-later
// How close an animated GIF comes to the frames it was made of: every image is composited as
// a browser shows it (disposal, transparency, rectangles), and each frame shown in the round
// 1 ... N ... 2 (or 1 ... N with --forward) is compared with its frame file.
// Usage: gif-quality FILE.gif FRAME_DIR [--forward]   (frames FRAME_DIR/frame01.bmp ...)
// Prints the file's size, the images, and the PSNR over all of them and of the worst one.
#include <gif_lib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/playback_order.h"

namespace {

namespace fs = std::filesystem;

// Top row first, with red, green and blue for each pixel. Both readers below fill it this way, so
// main can compare frames byte by byte.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// A missing file reads as empty and fails the length test like a truncated one; main takes the
// first failure as the end of the sequence. The pixels are expected as 24-bit rows, bottom row
// first, straight after a 54-byte header.
bool ReadBmp(const fs::path& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 54) return false;
  auto le = [&](size_t at) { return static_cast<int>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
  picture.width = le(18);
  picture.height = le(22);
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 321 gives 963 bytes, rounded up to
  // 964.
  const size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
  if (b.size() < 54 + stride * static_cast<size_t>(picture.height)) return false;
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  // Two orders are reversed here: height - 1 - y puts the top row first, and 2 - c turns blue,
  // green, red into red, green, blue.
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c)
        picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3 + c] =
            b[54 + stride * static_cast<size_t>(picture.height - 1 - y) + 3 * static_cast<size_t>(x) + 2 - c];
  return true;
}

// The screen after each image, as a viewer composites them.
bool DecodeGif(const std::string& path, std::vector<Picture>& shown) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) return false;
  // The screen starts out black, since the vector is filled with zeros.
  Picture screen{gif->SWidth, gif->SHeight, std::vector<uint8_t>(static_cast<size_t>(gif->SWidth) * gif->SHeight * 3)};
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    // An image without a graphics control block has no transparent colour; this constant is
    // negative, so no pixel index can equal it.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    // An image's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    // Copied before anything is drawn, because DISPOSE_PREVIOUS has to bring back the screen as it
    // was without this image.
    const Picture before = screen;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
        // A transparent pixel leaves what earlier images put on the screen.
        if (index == control.TransparentColor) continue;
        const GifColorType c = map->Colors[index];
        // The rectangle's pixel is moved to its place on the screen. With a screen 320 wide, Left
        // 10 and Top 5, pixel x = 2, y = 1 lands at (6 * 320 + 12) * 3 = 5796.
        uint8_t* at = &screen.rgb[(static_cast<size_t>(d.Top + y) * screen.width + d.Left + x) * 3];
        at[0] = c.Red;
        at[1] = c.Green;
        at[2] = c.Blue;
      }
    // Stored before the disposal, which only prepares the screen for the next image and is not
    // part of what this one shows.
    shown.push_back(screen);
    if (control.DisposalMode == DISPOSE_PREVIOUS) screen = before;
    // Only this image's rectangle is cleared, to the black the screen started with.
    if (control.DisposalMode == DISPOSE_BACKGROUND)
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
          for (int c = 0; c < 3; ++c) screen.rgb[(static_cast<size_t>(d.Top + y) * screen.width + d.Left + x) * 3 + c] = 0;
  }
  DGifCloseFile(gif, &error);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gif-quality FILE.gif FRAME_DIR [--forward]\n");
    return 2;
  }
  const bool forward = argc > 3 && std::string(argv[3]) == "--forward";
  std::vector<Picture> frames;
  // Files count from 1 and the vector from 0, so frame01.bmp becomes frames[0]. A gap in the
  // numbering ends the reading there.
  for (int k = 1;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%02d.bmp", k);
    Picture p;
    if (!ReadBmp(fs::path(argv[2]) / name, p)) break;
    frames.push_back(std::move(p));
  }
  std::vector<Picture> shown;
  if (frames.empty() || !DecodeGif(argv[1], shown)) {
    std::fprintf(stderr, "gif-quality: no frames in %s or %s unreadable\n", argv[2], argv[1]);
    return 1;
  }
  const std::vector<PlaybackStep> steps = PlaybackSteps(static_cast<int>(frames.size()), PlaybackSettings{100, 0, forward});
  // Image s is compared with step s below, so the two lists must be equally long.
  if (shown.size() != steps.size()) {
    std::fprintf(stderr, "gif-quality: %zu images, %zu expected\n", shown.size(), steps.size());
    return 1;
  }
  double total = 0, worst = 0;
  size_t samples = 0;
  for (size_t s = 0; s < steps.size(); ++s) {
    const Picture& truth = frames[static_cast<size_t>(steps[s].frame)];
    if (shown[s].rgb.size() != truth.rgb.size()) return 1;
    double sum = 0;
    for (size_t i = 0; i < truth.rgb.size(); ++i) {
      const double d = static_cast<double>(shown[s].rgb[i]) - truth.rgb[i];
      sum += d * d;
    }
    total += sum;
    samples += truth.rgb.size();
    // The worst image is the one with the largest mean squared error, which is the lowest PSNR.
    // The overall figure instead pools the squared errors of all images before the logarithm, so
    // it is not an average of decibels.
    worst = std::max(worst, sum / static_cast<double>(truth.rgb.size()));
  }
  // An error of 65.025 gives 65025 / 65.025 = 1000, thus 30 dB. Identical pictures have an error
  // of 0 and print as inf.
  auto psnr = [](double mse) { return 10 * std::log10(255.0 * 255.0 / mse); };
  std::printf("%s: %ju bytes, %zu images, PSNR %.2f dB (worst image %.2f dB)\n", argv[1],
              static_cast<uintmax_t>(fs::file_size(argv[1])), shown.size(), psnr(total / static_cast<double>(samples)),
              psnr(worst));
  return 0;
}
