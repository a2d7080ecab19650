// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/video_export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/staged_file.h"

namespace {

bool IsWebm(const std::string& target) {
  std::string lower = target;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".webm") == 0;
}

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

  long Count() const { return count_; }
  bool Add(const uint8_t* rows) {
    if (file_ == nullptr) file_ = std::tmpfile();
    if (file_ == nullptr || std::fwrite(rows, 1, frameBytes_, file_) != frameBytes_) return false;
    ++count_;
    return true;
  }
  // Frame i (from 0) of those added, into rows.
  bool Read(long i, uint8_t* rows) {
    return std::fseek(file_, static_cast<long>(frameBytes_) * i, SEEK_SET) == 0 &&
           std::fread(rows, 1, frameBytes_, file_) == frameBytes_;
  }

 private:
  size_t frameBytes_;
  FILE* file_ = nullptr;
  long count_ = 0;
};

// The file, its temporary name and the playback order are the renderer's; the module only
// encodes pictures into the file it is given.
class VideoSink final : public FrameSink {
 public:
  VideoSink(const QvVideoModule& module, bool webm, int width, int height, int fps)
      : module_(module), webm_(webm), width_(width), height_(height), fps_(fps),
        kept_(static_cast<size_t>(width) * height * 4) {
    VideoSize(webm, width, height, videoWidth_, videoHeight_);
  }

  // Before the staged file removes the temporary one, so that no encoder still writes to it.
  ~VideoSink() override { CloseEncoder(); }

  bool Open(const std::string& target, std::string& error) {
    if (!file_.Open(target, error)) return false;
    file_.CloseStream();
    const bool opened =
        module_.open(&encoder_, file_.TemporaryPath().c_str(), webm_ ? 1 : 0, videoWidth_, videoHeight_, fps_) != 0;
    return opened || Fail(error);
  }

  bool Take(const FrameView& frame, std::string& error) override {
    // Kept for the way back; the last frame is shown once, at the turn.
    if (frame.index > firstIndex_ && firstIndex_ != 0 && !kept_.Add(frame.rows)) {
      error = FileFailure(file_.Target(), "no room for the frames of the way back", errno);
      return false;
    }
    if (firstIndex_ == 0) firstIndex_ = frame.index;
    return EncodeRows(frame.rows, error);
  }

  bool Finish(std::string& error) override {
    // The frames between the last and the first, backwards; the last one was kept too.
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    for (long i = kept_.Count() - 2; i >= 0; --i) {
      if (!kept_.Read(i, rows.data())) {
        error = FileFailure(file_.Target(), "the frames of the way back cannot be read again", errno);
        return false;
      }
      if (!EncodeRows(rows.data(), error)) return false;
    }
    if (module_.finish(encoder_) == 0) return Fail(error);
    CloseEncoder();
    return file_.Commit(error);
  }

 private:
  // One picture from frame rows, padded by repeating its last column and row when the
  // video is larger than the frame.
  bool EncodeRows(const uint8_t* rows, std::string& error) {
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
    return module_.add_frame(encoder_, picture) != 0 || Fail(error);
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
  bool webm_;
  int width_, height_, fps_;
  int videoWidth_ = 0, videoHeight_ = 0;
  int firstIndex_ = 0;
  StagedFile file_;
  QvVideoEncoder* encoder_ = nullptr;
  std::vector<uint8_t> padded_;
  KeptFrames kept_;
};

}  // namespace

void VideoSize(bool webm, int width, int height, int& videoWidth, int& videoHeight) {
  videoWidth = webm ? width : (width + 1) & ~1;
  videoHeight = webm ? height : (height + 1) & ~1;
}

std::unique_ptr<FrameSink> MakeVideoSink(const QvVideoModule& module, const std::string& target, int width,
                                         int height, int fps, std::string& error) {
  auto sink = std::make_unique<VideoSink>(module, IsWebm(target), width, height, fps);
  if (!sink->Open(target, error)) return nullptr;
  return sink;
}
