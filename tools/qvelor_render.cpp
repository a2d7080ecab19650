// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-render: renders a project's morph sequence without a window.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "morph/compute.h"
#include "morph/frame_render.h"
#include "morph/program_input.h"
#include "morph/worker_pool.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/output_folder.h"
#include "platform/dos/staged_files.h"
#include "platform/file_identity.h"
#include "platform/memory_pages.h"
#include "platform/printable_name.h"
#include "platform/settings.h"
#include "platform/screen/text_screen.h"
#include "platform/termination.h"
#include "tools/gif_export.h"
#include "tools/output_clash.h"
#include "tools/render_frames.h"
#include "tools/render_options.h"
#include "tools/render_project.h"
#include "tools/scaled_export.h"
#include "tools/sheet_export.h"
#include "tools/tool_exit.h"
#include "tools/video_export.h"
#include "tools/video_module_loader.h"

namespace {

namespace fs = std::filesystem;

int Refuse(const std::string& message) { return Refusal("qvelor-render", message); }
int UsageError(const std::string& message) { return UsageFailure("qvelor-render", message); }

void ShowProgress(long done, long total) {
  constexpr int Width = 40;
  const long filled = total > 0 ? done * Width / total : Width;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(Width, '.');
  std::fprintf(stderr, "\r[%s] %3ld%%", bar.c_str(), total > 0 ? done * 100 / total : 100);
  std::fflush(stderr);
}

bool StartUnits(std::string& error) {
  error = XmsSettingRefusal(Settings());
  if (!error.empty()) return false;
  DosFilesInit();
  BmpInit();
  XmsInit();
  const uint32_t kb = XmsLargestFree();
  if (kb <= 500 || !XmsReserve(kb)) {
    error = "the frame store cannot be reserved (QVELOR_XMS_KB is " +
            std::to_string(Settings().xmsKb) + " KB; more than 500 are needed)";
    return false;
  }
  App.xmsKb = static_cast<int32_t>(kb);
  FillFalloffTable();
  return true;
}

// The frames to write, checked against the project's frame count; 0 when all is well,
// else the exit status after the message.
int ChooseRange(const RenderOptions& options, int& first, int& last) {
  const int n = App.frameCount;
  first = options.firstFrame == 0 ? 1 : options.firstFrame;
  last = options.lastFrame == 0 ? n : options.lastFrame;
  if (last > n || first > n)
    return UsageError("the project has " + std::to_string(n) +
                      " frames; --first and --last must lie within 1 ... " + std::to_string(n));
  if (first > last)
    return UsageError("--first " + std::to_string(first) + " is after the last frame " +
                      std::to_string(last));
  // A DOS name keeps 8 characters: a longer one would be cut and overwrite another frame.
  if (FrameFileName(options.baseName, last).size() > 8 + 4)
    return UsageError("--name " + PrintableHostName(options.baseName) + ": with frame " + std::to_string(last) +
                      " the file name would exceed 8 characters; use at most 5");
  return 0;
}

// The output folder, found and listed once for the whole run.
bool FindOutputFolder(const std::string& hostFolder, OutputFolder& folder) {
  std::error_code code;
  const std::string dosPath = DosPathFromHost(fs::absolute(hostFolder, code).string());
  uint8_t error = 0;
  return !dosPath.empty() && OpenOutputFolder(dosPath, folder, error);
}

// Frame k as the engine hands it over.
FrameView ComputedFrame(int k, const uint8_t* rows) {
  FrameView frame;
  frame.index = k;
  frame.width = App.frameWidth;
  frame.height = App.frameHeight;
  frame.rows = rows;
  return frame;
}

// Every file the run would write, checked against what it reads and against each other before
// anything is written: a GIF over its own project or a sheet over the start picture would
// destroy what the user rendered from.
std::string FindClash(const RenderOptions& options, int first, int last) {
  std::vector<RunInput> inputs;
  FileIdentity identity;
  if (IdentityOfPath(options.projectPath, true, identity)) inputs.push_back({identity, "the project"});
  for (int n = 1; n <= 2; ++n) {
    const BmpFile& bmp = App.images[static_cast<size_t>(n)].bmp;
    if (bmp.IsOpen && IdentityOfHandle(bmp.Handle, identity))
      inputs.push_back({identity, n == 1 ? "the start image" : "the end image"});
  }
  std::vector<RunOutput> outputs;
  if (options.frameFiles) {
    const std::string extension = options.format == "png" ? "png" : "bmp";
    for (int k = first; k <= last; ++k)
      outputs.push_back({(fs::path(options.outputDir) / FrameFileName(options.baseName, k, extension)).string(),
                         "frame " + std::to_string(k)});
  }
  if (!options.gifPath.empty()) outputs.push_back({options.gifPath, "--gif"});
  for (const std::string& path : options.videoPaths) outputs.push_back({path, "--video"});
  if (!options.sheetPath.empty()) outputs.push_back({options.sheetPath, "--sheet"});
  return FindOutputClash(inputs, outputs);
}

bool Scaled(const RenderOptions& options) { return options.scalePercent != 0 || options.sizeWidth != 0; }

// The outputs fed by one computation of the frames.
using Pass = std::vector<std::unique_ptr<FrameSink>>;

// The exports at the size asked for: behind a scaler of their own when it differs from the
// frames'.
bool AddExport(std::unique_ptr<FrameSink> sink, const QvVideoModule* video, int width, int height, Pass& pass,
               std::string& error) {
  if (sink == nullptr) return false;
  if (width == App.frameWidth && height == App.frameHeight) {
    pass.push_back(std::move(sink));
    return true;
  }
  Pass inner;
  inner.push_back(std::move(sink));
  std::unique_ptr<FrameSink> scaled =
      MakeScaledSink(*video, App.frameWidth, App.frameHeight, width, height, std::move(inner), error);
  if (scaled == nullptr) return false;
  pass.push_back(std::move(scaled));
  return true;
}

// The GIF, the videos and the sheet, each begun (so that one that cannot be written is refused
// before anything is computed) and laid out in passes: the GIF and each video keep up to a
// hundred MB of their own while they take frames, so each of them gets a computation of the
// frames to itself, after the frame files, the PNG frames and the sheet, which keep little.
// Computing the frames again costs less than any of those encoders, and keeps a run with
// every export as small as its largest.
bool OpenExports(const RenderOptions& options, const QvVideoModule* video, int first, int last,
                 std::vector<Pass>& passes, std::string& error) {
  int fw = App.frameWidth, fh = App.frameHeight;
  if (Scaled(options)) ScaledSize(fw, fh, options.scalePercent, options.sizeWidth, options.sizeHeight, fw, fh);
  if (passes.empty()) passes.emplace_back();
  if (!options.sheetPath.empty() &&
      !AddExport(MakeSheetSink(options.sheetPath, first, last, fw, fh, error), video, fw, fh, passes[0], error))
    return false;
  const PlaybackSettings playback{options.delayMs, options.holdMs, options.forward};
  const GifPalettes palettes = options.gifPalettePerFrame ? GifPalettes::PerFrame : GifPalettes::Global;
  const VideoTiming timing{options.fps, options.holdMs, options.forward};
  for (const std::string& path : options.videoPaths) {
    Pass pass;
    if (!AddExport(MakeVideoSink(*video, path, fw, fh, last - first + 1, timing, error), video, fw, fh, pass, error))
      return false;
    passes.push_back(std::move(pass));
  }
  // The GIF last: the memory its mapping leaves with the threads would stand under every pass
  // after it.
  if (!options.gifPath.empty()) {
    Pass pass;
    if (!AddExport(MakeGifSink(options.gifPath, playback, palettes, error), video, fw, fh, pass, error)) return false;
    passes.push_back(std::move(pass));
  }
  // Where the first computation feeds no export of its own, the first heavy one joins it.
  if (passes.size() > 1 && passes[0].empty()) passes.erase(passes.begin());
  return true;
}

int Render(const RenderOptions& options) {
  std::string error;
  // The video libraries are loaded only for a video or a scaler, and a missing module is known
  // before any picture is read.
  const QvVideoModule* video = nullptr;
  if (!options.videoPaths.empty() || Scaled(options)) {
    video = LoadVideoModule(error);
    const char* asking = !options.videoPaths.empty() ? "--video" : options.scalePercent != 0 ? "--scale" : "--size";
    if (video == nullptr) return Refuse(std::string(asking) + ": " + error);
  }
  std::error_code code;
  if (!fs::is_directory(options.outputDir, code))
    return Refuse("output folder " + PrintableHostName(options.outputDir) + ": no such folder");
  if (!StartUnits(error)) return Refuse(error);
  if (!LoadRenderProject(options.projectPath, error)) return Refuse(error);
  // The program offers "Berechnen" only with a point; without one it has no sequence to show.
  if (App.pointCount < 1)
    return Refuse("project " + PrintableHostName(options.projectPath) +
                  ": no control points (a project file with more than 250 has none read); the "
                  "program computes a sequence only with at least one");
  int first = 0, last = 0;
  if (const int status = ChooseRange(options, first, last); status != 0) return status;
  SetFrameSize();
  if (App.frameWidth <= 0 || App.frameHeight <= 0)
    return Refuse("the size divisor " + std::to_string(App.displayScale) + " leaves no pixel of the " +
                  std::to_string(App.imageWidth) + " x " + std::to_string(App.imageHeight) +
                  " images: the frames would be " + std::to_string(App.frameWidth) + " x " +
                  std::to_string(App.frameHeight));
  if (!PrepareComputation()) {
    const uint64_t needed =
        StoreSequenceBytes(App.imageWidth, App.imageHeight, App.frameWidth, App.frameHeight, App.frameCount);
    const uint64_t neededKb = needed / 1024 + (needed % 1024 != 0 ? 1 : 0);
    return Refuse("the " + std::to_string(App.frameCount) + " frames need " +
                  std::to_string(neededKb) + " KB of frame store, only " +
                  std::to_string(App.xmsKb) + " KB are reserved (QVELOR_XMS_KB)");
  }
  if (const std::string clash = FindClash(options, first, last); !clash.empty()) return Refuse(clash);
  std::vector<Pass> passes(1);
  const bool bmpFiles = options.frameFiles && options.format != "png";
  OutputFolder folder;
  const std::string shown =
      PrintableHostName(options.outputDir.back() == '/' ? options.outputDir : options.outputDir + "/");
  if (bmpFiles && !FindOutputFolder(options.outputDir, folder))
    return Refuse("output folder " + PrintableHostName(options.outputDir) + ": no DOS path leads there");
  if (options.frameFiles && !bmpFiles)
    passes[0].push_back(MakePngFramesSink(options.outputDir, shown, options.baseName, options.verbose));
  // Every export is begun before anything is computed: one that cannot be written is
  // refused at once, not after minutes of work.
  if (!OpenExports(options, video, first, last, passes, error)) return Refuse(error);
  // The encoders and the GIF's mapping allocate on many threads: a heap per thread would keep
  // each one's freed memory apart, and what one pass leaves would stand under the next.
  if (passes.size() > 1 || !passes[0].empty()) ShareHeapArenas(4);

  SetEngineThreads(options.threads);
  const bool bar = !options.quiet && StandardErrorIsTerminal();
  // The bitmap files are written by whichever thread finishes a frame, several at once; the
  // exports take the frames in order. A failure stops the run after the frames before it, and
  // the earliest failed frame is the one reported.
  std::mutex mutex;
  int failedFrame = last + 1;
  auto failed = [&](int k, const std::string& failure) {
    std::lock_guard<std::mutex> lock(mutex);
    if (k < failedFrame) {
      failedFrame = k;
      error = failure;
    }
    return false;
  };
  RenderOutputs outputs;
  if (bmpFiles) {
    if (!FrameFileLayout(App.frameWidth, App.frameHeight, outputs.files))
      return Refuse("cannot write " + shown + PrintableHostName(FrameFileName(options.baseName, first)) +
                    ": the picture is too large for a bitmap file");
    outputs.files.take = [&](int k, const uint8_t* file) {
      std::string failure;
      if (!WriteFrameFile(folder, shown, options.baseName, k, file, outputs.files.bytes, failure))
        return failed(k, failure);
      // Named as written, so with several threads not always in frame order.
      if (options.verbose) {
        std::lock_guard<std::mutex> lock(mutex);
        std::printf("%s\n", (shown + PrintableHostName(FrameFileName(options.baseName, k))).c_str());
      }
      return true;
    };
  }
  const long passCount = static_cast<long>(passes.size());
  for (long n = 0; n < passCount; ++n) {
    Pass& sinks = passes[static_cast<size_t>(n)];
    outputs.inOrder = nullptr;
    if (!sinks.empty()) {
      outputs.inOrder = [&](int k, const uint8_t* rows) {
        std::string failure;
        for (const std::unique_ptr<FrameSink>& sink : sinks) {
          if (!sink->Take(ComputedFrame(k, rows), failure)) return failed(k, failure);
        }
        return true;
      };
    }
    // One bar over every pass.
    if (bar) outputs.progress = [n, passCount](long done, long total) { ShowProgress(n * total + done, passCount * total); };
    // The project and its pictures are in App and the store: the engine gets them as its record.
    // The frame files (of the first pass only) are synced once, at the end of their pass; each
    // export when it is finished.
    BeginStagedRun();
    RenderFrames(ProgramMorphInput(), first, last, outputs);
    const bool synced = EndStagedRun();
    const int syncError = errno;
    if (n + 1 == passCount && bar) std::fprintf(stderr, "\n");
    if (!error.empty()) return Refuse(error);
    if (!synced)
      return Refuse("the frame files in " + shown + " cannot be synced to the disk (" + std::strerror(syncError) + ")");
    for (const std::unique_ptr<FrameSink>& sink : sinks) {
      if (!sink->Finish(error)) return Refuse(error);
    }
    sinks.clear();
    outputs.files = FrameFiles{};
    // Only between passes: after the last one the process ends and gives everything back.
    if (n + 1 < passCount) ReturnFreedMemory();
  }
  for (const std::string& path : ExportPaths(options)) {
    if (options.verbose) std::printf("%s\n", PrintableHostName(path).c_str());
  }
  return 0;
}

int Run(int argc, char** argv) {
  // Files already written stay; the one being written leaves nothing.
  CatchTerminationSignals(TerminationStyle::AtOnce);
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, options, error)) return UsageError(error);
  if (options.help) {
    PutStandardOutput(RenderUsage());
    return 0;
  }
  if (options.version) {
    std::fputs("qvelor-render (Quintavelorn) " QV_VERSION "\n", stdout);
    return 0;
  }
  return Render(options);
}

}  // namespace

int main(int argc, char** argv) { return CloseStandardOutput("qvelor-render", Run(argc, argv)); }
