// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/video_export.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "tools/playback_order.h"
#include "tools/staged_file.h"
#include "tools/video_formats.h"

namespace {

bool Timed(int container) { return container == QV_VIDEO_WEBP || container == QV_VIDEO_APNG; }

// The frames of the way back wait in an unnamed temporary file rather than in memory: a
// hundred large frames would take more than the whole run may. Nothing of it outlives the
// process, however it ends.
class KeptFrames {
 public:
  explicit KeptFrames(size_t frameBytes) : frameBytes_(frameBytes) {}
  ~KeptFrames() {
    if (file_ != nullptr) std::fclose(file_);
  }
  KeptFrames(const KeptFrames&) = delete;
  KeptFrames& operator=(const KeptFrames&) = delete;

  // Frame (from 0) kept under its number.
  bool Add(int frame, const uint8_t* rows) {
    if (file_ == nullptr) file_ = std::tmpfile();
    if (file_ == nullptr || std::fseek(file_, Offset(static_cast<long>(slots_.size())), SEEK_SET) != 0 ||
        std::fwrite(rows, 1, frameBytes_, file_) != frameBytes_)
      return false;
    slots_.emplace(frame, static_cast<long>(slots_.size()));
    return true;
  }
  bool Holds(int frame) const { return slots_.count(frame) != 0; }
  bool Read(int frame, uint8_t* rows) {
    return std::fseek(file_, Offset(slots_.at(frame)), SEEK_SET) == 0 &&
           std::fread(rows, 1, frameBytes_, file_) == frameBytes_;
  }

 private:
  long Offset(long slot) const { return static_cast<long>(frameBytes_) * slot; }

  size_t frameBytes_;
  FILE* file_ = nullptr;
  std::map<int, long> slots_;  // frame -> place in the file
};

// The file, its temporary name and the playback order are the renderer's; the module only
// encodes pictures into the file it is given.
class VideoSink final : public FrameSink {
 public:
  VideoSink(const QvVideoModule& module, int container, int width, int height, int frameCount,
            const VideoTiming& timing)
      : module_(module),
        container_(container),
        width_(width),
        height_(height),
        fps_(timing.fps),
        steps_(VideoSteps(container, frameCount, timing)),
        kept_(static_cast<size_t>(width) * height * 4) {
    VideoSize(container, width, height, videoWidth_, videoHeight_);
  }

  // Before the staged file removes the temporary one, so that no encoder still writes to it.
  ~VideoSink() override { CloseEncoder(); }

  // The file is begun at once; the encoder, which holds most of a video's memory, only with the
  // first frame, so that a run's videos, fed one after another, do not hold theirs together.
  bool Open(const std::string& target, std::string& error) {
    if (!file_.Open(target, error)) return false;
    file_.CloseStream();
    return true;
  }

  // The frames arrive in the order a round begins with; those the way back shows again are kept.
  bool Take(const FrameView& frame, std::string& error) override {
    if (!StartEncoder(error)) return false;
    const size_t step = taken_++;
    if (step >= steps_.size()) return true;
    if (std::any_of(steps_.begin() + static_cast<long>(step) + 1, steps_.end(),
                    [step](const VideoStep& s) { return s.frame == static_cast<int>(step); }) &&
        !kept_.Add(static_cast<int>(step), frame.rows)) {
      error = FileFailure(file_.Target(), "no room for the frames of the way back", errno);
      return false;
    }
    return EncodeRows(frame.rows, steps_[step].duration, error);
  }

  bool Finish(std::string& error) override {
    if (!StartEncoder(error)) return false;
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    for (size_t step = taken_; step < steps_.size(); ++step) {
      if (!kept_.Holds(steps_[step].frame)) continue;
      if (!kept_.Read(steps_[step].frame, rows.data())) {
        error = FileFailure(file_.Target(), "the frames of the way back cannot be read again", errno);
        return false;
      }
      if (!EncodeRows(rows.data(), steps_[step].duration, error)) return false;
    }
    if (module_.finish(encoder_) == 0) return Fail(error);
    CloseEncoder();
    return file_.Commit(error);
  }

 private:
  bool StartEncoder(std::string& error) {
    if (encoder_ != nullptr) return true;
    const bool opened =
        module_.open(&encoder_, file_.TemporaryPath().c_str(), container_, videoWidth_, videoHeight_, fps_) != 0;
    return opened || Fail(error);
  }

  // One picture from frame rows, padded by repeating its last column and row when the
  // video is larger than the frame.
  bool EncodeRows(const uint8_t* rows, int duration, std::string& error) {
    const uint8_t* picture = rows;
    if (videoWidth_ != width_ || videoHeight_ != height_) {
      padded_.resize(static_cast<size_t>(videoWidth_) * videoHeight_ * 4);
      for (int y = 0; y < videoHeight_; ++y) {
        const uint8_t* from = rows + static_cast<size_t>(std::min(y, height_ - 1)) * width_ * 4;
        uint8_t* to = padded_.data() + static_cast<size_t>(y) * videoWidth_ * 4;
        std::memcpy(to, from, static_cast<size_t>(width_) * 4);
        for (int x = width_; x < videoWidth_; ++x) std::memcpy(to + 4 * x, from + 4 * (width_ - 1), 4);
      }
      picture = padded_.data();
    }
    return module_.add_frame(encoder_, picture, duration) != 0 || Fail(error);
  }

  bool Fail(std::string& error) {
    error = file_.Shown() + ": " + module_.error_text(encoder_);
    CloseEncoder();
    file_.Discard();
    return false;
  }

  void CloseEncoder() {
    if (encoder_ != nullptr) module_.close(encoder_);
    encoder_ = nullptr;
  }

  const QvVideoModule& module_;
  int container_;
  int width_, height_, fps_;
  int videoWidth_ = 0, videoHeight_ = 0;
  std::vector<VideoStep> steps_;
  size_t taken_ = 0;
  StagedFile file_;
  QvVideoEncoder* encoder_ = nullptr;
  std::vector<uint8_t> padded_;
  KeptFrames kept_;
};

}  // namespace

std::vector<VideoStep> VideoSteps(int container, int frameCount, const VideoTiming& timing) {
  const int frameMs = (1000 + timing.fps / 2) / timing.fps;
  PlaybackSettings playback;
  playback.delayMs = Timed(container) ? frameMs : 0;
  playback.holdMs = timing.holdMs;
  playback.forward = timing.forward;
  std::vector<VideoStep> steps;
  for (const PlaybackStep& step : PlaybackSteps(frameCount, playback)) {
    if (Timed(container)) {
      steps.push_back({step.frame, step.delayMs});
    } else {
      // The frame once, and the hold in whole frame times, the nearest count.
      const long heldFrames = (static_cast<long>(step.delayMs) * timing.fps + 500) / 1000;
      steps.push_back({step.frame, 1 + static_cast<int>(heldFrames)});
    }
  }
  return steps;
}

void VideoSize(int container, int width, int height, int& videoWidth, int& videoHeight) {
  const bool even = container == QV_VIDEO_MP4 || container == QV_VIDEO_AVIF;
  videoWidth = even ? (width + 1) & ~1 : width;
  videoHeight = even ? (height + 1) & ~1 : height;
}

std::unique_ptr<FrameSink> MakeVideoSink(const QvVideoModule& module, const std::string& target, int width,
                                         int height, int frameCount, const VideoTiming& timing,
                                         std::string& error) {
  const VideoFormat* format = VideoFormatOf(target);
  const int container = format != nullptr ? format->container : QV_VIDEO_MP4;
  auto sink = std::make_unique<VideoSink>(module, container, width, height, frameCount, timing);
  if (!sink->Open(target, error)) return nullptr;
  return sink;
}
