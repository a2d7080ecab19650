// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_export.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "morph/worker_pool.h"
#include "tools/gif_image.h"
#include "tools/gif_palette.h"
#include "tools/gif_remap.h"
#include "tools/staged_file.h"

namespace {

// 255 colours leave an index for the pixels that do not change from one image to the next.
constexpr int PaletteColours = 255;
// Colours are counted in boxes of 8 levels a channel (1 MB, which stays in the cache): the
// sequence's count is made in order on the render's thread, and boxes of 4 (8 MB) made that
// the slowest step of the render, for 0.03 to 0.2 dB.
constexpr int HistogramBits = 5;
// The quantizer's speed: the sequence's palette is made once and may take its time (speed 7:
// 20 ms for 100 frames, 0.25 dB better than 8; 5 took ten times as long for 0.15 dB more);
// a frame's is made a hundred times over.
constexpr int SequenceSpeed = 7;
constexpr int FrameSpeed = 8;
// A frame's nearest-colour table serves one frame only, so it is made coarser: in cubes of 8
// levels it took 15 ms instead of 60, and the mapping 18 ms instead of 12.
constexpr int FrameSmallestCube = 8;

// Runs job(0) ... job(count - 1) on the engine's threads, but on no more at once than there
// are cores: each job holds a few MB while it runs (a frame's palette and table, an image's
// candidates), and more of them at once would only raise the peak (494 MB on 256 threads
// with a palette a frame). Each worker takes every n-th job.
void ForEachOnCores(size_t count, const std::function<void(size_t)>& job) {
  const size_t workers = std::min<size_t>(
      {count, static_cast<size_t>(EngineThreads()), std::max(1u, std::thread::hardware_concurrency())});
  RunTasks(static_cast<int>(workers), [&](int task, int) {
    for (size_t k = static_cast<size_t>(task); k < count; k += workers) job(k);
  });
}

class GifSink final : public FrameSink {
 public:
  GifSink(const PlaybackSettings& playback, GifPalettes palettes) : playback_(playback), palettes_(palettes) {
    if (palettes_ == GifPalettes::Global) histogram_.emplace(HistogramBits);
  }

  bool Open(const std::string& target, std::string& error) { return file_.Open(target, error); }

  bool Take(const FrameView& frame, std::string&) override {
    width_ = frame.width;
    height_ = frame.height;
    const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
      rgb[3 * i] = frame.rows[4 * i + 2];
      rgb[3 * i + 1] = frame.rows[4 * i + 1];
      rgb[3 * i + 2] = frame.rows[4 * i];
    }
    if (histogram_) histogram_->AddRgb(rgb.data(), pixels);
    frames_.push_back(std::move(rgb));
    return true;
  }

  bool Finish(std::string& error) override {
    if (frames_.empty()) {
      error = file_.Shown() + ": no frames to write";
      return false;
    }
    if (!Map()) {
      error = file_.Shown() + ": no palette could be made";
      return false;
    }
    return Write(error);
  }

 private:
  // Every frame to indices, on all threads; each frame's pixels are given back once mapped.
  bool Map() {
    const size_t count = frames_.size();
    indexed_.resize(count);
    std::optional<NearestColour> shared;
    if (palettes_ == GifPalettes::Global) {
      palettes_of_.resize(1);
      if (!histogram_->MakePalette(PaletteColours, SequenceSpeed, palettes_of_[0])) return false;
      histogram_.reset();
      shared.emplace(palettes_of_[0], [](int parts, const std::function<void(int)>& part) {
        RunTasks(parts, [&](int index, int) { part(index); });
      });
    } else {
      palettes_of_.resize(count);
    }
    std::vector<char> made(count, 0);
    auto map = [&](size_t k) {
      GifPalette& palette = PaletteOf(k);
      std::optional<NearestColour> own;
      if (!shared) {
        ColourHistogram histogram(HistogramBits);
        histogram.AddRgb(frames_[k].data(), frames_[k].size() / 3);
        if (!histogram.MakePalette(PaletteColours, FrameSpeed, palette)) return;
        own.emplace(palette, nullptr, FrameSmallestCube);
      }
      indexed_[k].resize(frames_[k].size() / 3);
      RemapDithered(frames_[k].data(), width_, height_, shared ? *shared : *own, palette, indexed_[k].data());
      std::vector<uint8_t>().swap(frames_[k]);
      made[k] = 1;
    };
    ForEachOnCores(count, map);
    for (const char m : made)
      if (m == 0) return false;
    return true;
  }

  GifPalette& PaletteOf(size_t frame) { return palettes_of_.size() == 1 ? palettes_of_[0] : palettes_of_[frame]; }

  // The images of one round, coded on all threads, then written in their order between the
  // head and the trailer of the file's own encoder.
  bool Write(std::string& error) {
    const std::vector<PlaybackStep> steps = PlaybackSteps(static_cast<int>(indexed_.size()), playback_);
    std::vector<std::vector<uint8_t>> images(steps.size());
    std::vector<char> coded(steps.size(), 0);
    const bool local = palettes_ == GifPalettes::PerFrame;
    ForEachOnCores(steps.size(), [&](size_t s) {
      const size_t k = static_cast<size_t>(steps[s].frame);
      const GifFrame frame{indexed_[k].data(), &PaletteOf(k)};
      // The first image of a round follows the last one on a loop, but not the first time.
      std::optional<GifFrame> before;
      if (s > 0) {
        const size_t b = static_cast<size_t>(steps[s - 1].frame);
        before = GifFrame{indexed_[b].data(), &PaletteOf(b)};
      }
      coded[s] = AppendGifImage(width_, height_, frame, before ? &*before : nullptr, local,
                                (steps[s].delayMs + 5) / 10, images[s]);
    });
    std::vector<std::vector<uint8_t>>().swap(indexed_);
    for (size_t s = 0; s < steps.size(); ++s)
      if (coded[s] == 0) {
        error = file_.Shown() + ": image " + std::to_string(s + 1) + " could not be coded";
        file_.Discard();
        return false;
      }
    GifEncoder encoder(file_.Stream());
    bool ok = encoder.PutHead(width_, height_, local ? nullptr : &palettes_of_[0], true);
    for (std::vector<uint8_t>& image : images) {
      ok = ok && encoder.PutCoded(image);
      std::vector<uint8_t>().swap(image);
    }
    ok = encoder.Close() && ok;
    const int writeErrno = errno;
    if (!ok || std::ferror(file_.Stream())) {
      error = std::ferror(file_.Stream()) ? FileFailure(file_.Target(), "cannot be written whole", writeErrno)
                                          : file_.Shown() + ": " + encoder.Error();
      file_.Discard();
      return false;
    }
    return file_.Commit(error);
  }

  PlaybackSettings playback_;
  GifPalettes palettes_;
  int width_ = 0;
  int height_ = 0;
  StagedFile file_;
  std::optional<ColourHistogram> histogram_;
  std::vector<std::vector<uint8_t>> frames_;   // red, green, blue until mapped
  std::vector<std::vector<uint8_t>> indexed_;  // after Map
  std::vector<GifPalette> palettes_of_;        // one, or one a frame
};

}  // namespace

std::unique_ptr<FrameSink> MakeGifSink(const std::string& target, const PlaybackSettings& playback,
                                       GifPalettes palettes, std::string& error) {
  auto sink = std::make_unique<GifSink>(playback, palettes);
  if (!sink->Open(target, error)) return nullptr;
  return sink;
}
