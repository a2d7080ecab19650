// SPDX-License-Identifier: GPL-3.0-or-later
// What the exports of qvelor-render and the loader of qvelor-import cost: frames of a
// cross-fade of the sample pair fed to each sink, and photos read and fitted.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tools/gif_export.h"
#include "tools/picture_loader.h"
#include "tools/sheet_export.h"
#include "tools/video_export.h"
#include "tools/video_module_loader.h"

namespace {

// n frames of the pair as the engine stores them (blue, green, red, 0), cross-faded.
std::vector<bench::Bytes> Frames(bool twice, int n) {
  // Both pictures must have the same size, because the loops below take their bounds from a alone
  // and read b at the same positions.
  const bench::Picture a = bench::LoadSample("FACE.BMP", twice);
  const bench::Picture b = bench::LoadSample("CAT.BMP", twice);
  std::vector<bench::Bytes> frames(static_cast<size_t>(n));
  const size_t pixels = static_cast<size_t>(a.width) * a.height;
  for (int k = 0; k < n; ++k) {
    // resize fills with zeros and the loop writes only bytes 0 to 2 of each pixel, which leaves
    // the fourth byte at the 0 the engine stores.
    frames[k].resize(pixels * 4);
    for (size_t p = 0; p < pixels; ++p) {
      // The weights n - 1 - k and k add up to n - 1, so frame 0 is exactly a and the last frame
      // exactly b; n must be at least 2. With n = 20, k = 5, a = 200 and b = 10 the byte is (200 *
      // 14 + 10 * 5) / 19 = 150.
      for (int c = 0; c < 3; ++c)
        frames[k][4 * p + c] = static_cast<uint8_t>((a.rows[3 * p + c] * (n - 1 - k) + b.rows[3 * p + c] * k) / (n - 1));
    }
  }
  return frames;
}

// The order matters twice: BM_Export casts its first argument to this type, and uses the value as
// an index into its file names.
enum class Sink { Gif, Mp4, Webm, Sheet };

void BM_Export(benchmark::State& state) {
  const Sink kind = static_cast<Sink>(state.range(0));
  const bool twice = state.range(1) != 0;
  const int n = static_cast<int>(state.range(2));
  // Built before the timed loop, so the blending does not count towards the cost of the sink.
  const std::vector<bench::Bytes> frames = Frames(twice, n);
  const int width = twice ? 640 : 320, height = twice ? 480 : 240;
  const bench::fs::path folder = bench::fs::temp_directory_path() / "qv-bench-exports";
  bench::fs::create_directories(folder);
  const char* const names[] = {"a.gif", "a.mp4", "a.webm", "a.png"};
  const std::string target = (folder / names[static_cast<int>(kind)]).string();
  std::string error;
  // Also loaded outside the timing, and for every kind of sink: without the module the GIF and
  // sheet runs are skipped too.
  const QvVideoModule* video = LoadVideoModuleAt(QVELOR_VIDEO_MODULE, error);
  if (video == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    // Each pass makes its own sink, so opening the output, taking n frames and finishing are all
    // in the measured time.
    std::unique_ptr<FrameSink> sink = kind == Sink::Gif    ? MakeGifSink(target, PlaybackSettings{100, 0, false}, GifPalettes::Global, error)
                                      : kind == Sink::Sheet ? MakeSheetSink(target, 1, n, width, height, error)
                                                            : MakeVideoSink(*video, target, width, height, n, VideoTiming{10, 0, false}, error);
    if (!sink) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int k = 0; k < n; ++k) {
      // Frame numbers in the view start at 1 while the vector starts at 0. The view only points at
      // the pixels, which outlive the sink.
      const FrameView view{k + 1, width, height, frames[k].data()};
      if (!sink->Take(view, error)) state.SkipWithError(error.c_str());
    }
    if (!sink->Finish(error)) state.SkipWithError(error.c_str());
  }
  // The library multiplies n by the passes and divides by the time: 10 passes of 100 frames in 4
  // seconds show as 250 frames/s.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
  bench::fs::remove_all(folder);
}
// kind, 640 x 480, frames
BENCHMARK(BM_Export)
    ->ArgNames({"sink", "640x480", "frames"})
    ->Args({0, 0, 20})->Args({0, 1, 100})
    ->Args({1, 0, 20})->Args({1, 1, 100})
    ->Args({2, 0, 20})->Args({2, 1, 100})
    ->Args({3, 0, 20})->Args({3, 1, 100})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A camera photo of 4000 x 3000 pixels, read and fitted to 320 x 240.
void BM_ImportPhoto(benchmark::State& state) {
  std::string error;
  if (!StartPictureLoader("bench_exports", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const bench::fs::path photo = bench::fs::temp_directory_path() / "qv-bench-photo.jpg";
  bench::Picture sample = bench::LoadSample("FACE.BMP", false);
  // LoadSample delivers blue first, but vips takes three-band bytes as red, green, blue, so the
  // outer two are exchanged.
  for (size_t p = 0; p + 2 < sample.rows.size(); p += 3) std::swap(sample.rows[p], sample.rows[p + 2]);
  // vips does not copy this memory, so sample must stay alive and unchanged until the photo is
  // written.
  VipsImage* face = vips_image_new_from_memory(sample.rows.data(), sample.rows.size(), sample.width,
                                               sample.height, 3, VIPS_FORMAT_UCHAR);
  VipsImage* big = nullptr;
  // The factor 12.5 turns 320 x 240 into 4000 x 3000. vips_resize only sets up the work; the
  // pixels are computed while the file is written.
  if (face == nullptr || vips_resize(face, &big, 12.5, nullptr) != 0 ||
      vips_image_write_to_file(big, photo.c_str(), "Q", 90, nullptr) != 0) {
    state.SkipWithError("the photo cannot be made");
    return;
  }
  g_object_unref(big);
  g_object_unref(face);
  // Argument 0 crops and 1 pads; the photo has the target's 4:3 shape in both runs.
  const FitMode fit = state.range(0) == 0 ? FitMode::Crop : FitMode::Pad;
  for (auto _ : state) {
    // Declared inside the loop so that no pass can reuse the buffer of the one before.
    std::vector<uint8_t> rgb;
    std::string reason;
    if (!LoadFittedPicture(photo.string(), 320, 240, fit, rgb, reason)) state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(rgb.data());
  }
  bench::fs::remove(photo);
}
// Real time is measured because vips works on several threads, whose work the main thread's CPU
// time would miss.
BENCHMARK(BM_ImportPhoto)->ArgName("pad")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
