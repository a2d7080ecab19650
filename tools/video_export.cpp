// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/video_export.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "tools/staged_file.h"

namespace {

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool IsWebm(const std::string& target) {
  std::string lower = target;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".webm") == 0;
}

class VideoSink final : public FrameSink {
 public:
  VideoSink(bool webm, int width, int height, int fps) : webm_(webm), width_(width), height_(height), fps_(fps) {
    VideoSize(webm, width, height, videoWidth_, videoHeight_);
  }

  ~VideoSink() override {
    if (format_ != nullptr) {
      if (format_->pb != nullptr) avio_closep(&format_->pb);
      avformat_free_context(format_);
    }
    avcodec_free_context(&codec_);
    av_frame_free(&picture_);
    av_packet_free(&packet_);
    sws_freeContext(scaler_);
  }

  bool Open(const std::string& target, std::string& error) {
    // FFmpeg's notes about each encoder's settings are not the user's business.
    av_log_set_level(AV_LOG_ERROR);
    if (!file_.Open(target, error)) return false;
    file_.CloseStream();
    const char* container = webm_ ? "webm" : "mp4";
    if (avformat_alloc_output_context2(&format_, nullptr, container, file_.TemporaryPath().c_str()) < 0)
      return Fail("the " + std::string(container) + " container is not available", error);
    const AVCodec* encoder = webm_ ? avcodec_find_encoder_by_name("libvpx-vp9")
                                   : avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) encoder = avcodec_find_encoder(webm_ ? AV_CODEC_ID_VP9 : AV_CODEC_ID_H264);
    if (encoder == nullptr)
      return Fail(std::string("this FFmpeg has no ") + (webm_ ? "VP9" : "H.264") + " encoder", error);
    stream_ = avformat_new_stream(format_, nullptr);
    codec_ = avcodec_alloc_context3(encoder);
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (stream_ == nullptr || codec_ == nullptr || picture_ == nullptr || packet_ == nullptr)
      return Fail("out of memory", error);
    Configure();
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = EncoderOptions();
    int code = avcodec_open2(codec_, encoder, &options);
    av_dict_free(&options);
    if (code < 0) return Fail("the encoder cannot be started (" + AvText(code) + ")", error);
    if ((code = avcodec_parameters_from_context(stream_->codecpar, codec_)) < 0)
      return Fail(AvText(code), error);
    stream_->time_base = codec_->time_base;
    picture_->format = codec_->pix_fmt;
    picture_->width = videoWidth_;
    picture_->height = videoHeight_;
    if (av_frame_get_buffer(picture_, 0) < 0) return Fail("out of memory", error);
    scaler_ = sws_getContext(videoWidth_, videoHeight_, AV_PIX_FMT_BGR0, videoWidth_, videoHeight_,
                             AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) return Fail("no colour conversion to YUV 4:2:0", error);
    if ((code = avio_open(&format_->pb, file_.TemporaryPath().c_str(), AVIO_FLAG_WRITE)) < 0)
      return Fail("cannot be created (" + AvText(code) + ")", error);
    AVDictionary* muxing = nullptr;
    // The index at the front: a browser can start playing before the whole file is there.
    if (!webm_) av_dict_set(&muxing, "movflags", "+faststart", 0);
    code = avformat_write_header(format_, &muxing);
    av_dict_free(&muxing);
    if (code < 0) return Fail("cannot be written (" + AvText(code) + ")", error);
    return true;
  }

  bool Take(const FrameView& frame, std::string& error) override {
    if (frame.index > firstIndex_ && firstIndex_ != 0) {
      // Kept for the way back; the last frame is shown once, at the turn.
      kept_.emplace_back(frame.rows, frame.rows + static_cast<size_t>(frame.width) * frame.height * 4);
    }
    if (firstIndex_ == 0) firstIndex_ = frame.index;
    return EncodeRows(frame.rows, error);
  }

  bool Finish(std::string& error) override {
    // The frames between the last and the first, backwards; the last one was kept too.
    if (!kept_.empty()) kept_.pop_back();
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      if (!EncodeRows(it->data(), error)) return false;
    }
    kept_.clear();
    if (!Send(nullptr, error)) return false;
    const int code = av_write_trailer(format_);
    if (code < 0) return Fail("cannot be written whole (" + AvText(code) + ")", error);
    avio_closep(&format_->pb);
    if (format_->pb != nullptr || code < 0) return Fail("cannot be written whole", error);
    return file_.Commit(error);
  }

 private:
  void Configure() {
    codec_->width = videoWidth_;
    codec_->height = videoHeight_;
    codec_->time_base = AVRational{1, fps_};
    codec_->framerate = AVRational{fps_, 1};
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->gop_size = 2 * fps_;
    // The conversion uses the BT.601 matrix; say so, or players guess.
    codec_->color_range = AVCOL_RANGE_MPEG;
    codec_->colorspace = AVCOL_SPC_SMPTE170M;
    codec_->color_primaries = AVCOL_PRI_SMPTE170M;
    codec_->color_trc = AVCOL_TRC_SMPTE170M;
    if (webm_) codec_->bit_rate = 0;  // constant quality
  }

  AVDictionary* EncoderOptions() const {
    AVDictionary* options = nullptr;
    if (webm_) {
      av_dict_set(&options, "crf", "28", 0);
      av_dict_set(&options, "deadline", "good", 0);
      av_dict_set(&options, "cpu-used", "4", 0);
      av_dict_set(&options, "row-mt", "1", 0);
    } else {
      av_dict_set(&options, "crf", "18", 0);
      av_dict_set(&options, "preset", "medium", 0);
    }
    return options;
  }

  // One picture from frame rows, padded by repeating its last column and row when the
  // video is larger than the frame.
  bool EncodeRows(const uint8_t* rows, std::string& error) {
    padded_.resize(static_cast<size_t>(videoWidth_) * videoHeight_ * 4);
    for (int y = 0; y < videoHeight_; ++y) {
      const uint8_t* from = rows + static_cast<size_t>(std::min(y, height_ - 1)) * width_ * 4;
      uint8_t* to = padded_.data() + static_cast<size_t>(y) * videoWidth_ * 4;
      std::memcpy(to, from, static_cast<size_t>(width_) * 4);
      for (int x = width_; x < videoWidth_; ++x) std::memcpy(to + 4 * x, from + 4 * (width_ - 1), 4);
    }
    if (av_frame_make_writable(picture_) < 0) return Fail("out of memory", error);
    const uint8_t* planes[1] = {padded_.data()};
    const int strides[1] = {videoWidth_ * 4};
    sws_scale(scaler_, planes, strides, 0, videoHeight_, picture_->data, picture_->linesize);
    picture_->pts = pts_++;
    return Send(picture_, error);
  }

  bool Send(AVFrame* picture, std::string& error) {
    int code = avcodec_send_frame(codec_, picture);
    if (code < 0) return Fail("the encoder failed (" + AvText(code) + ")", error);
    while ((code = avcodec_receive_packet(codec_, packet_)) == 0) {
      // Every picture lasts one frame time, the last one too: without a duration a muxer
      // may leave it out of the presented span.
      if (packet_->duration == 0) packet_->duration = 1;
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      code = av_interleaved_write_frame(format_, packet_);
      if (code < 0) return Fail("cannot be written whole (" + AvText(code) + ")", error);
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF)
      return Fail("the encoder failed (" + AvText(code) + ")", error);
    return true;
  }

  bool Fail(const std::string& reason, std::string& error) {
    error = file_.Shown() + ": " + reason;
    if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
    file_.Discard();
    return false;
  }

  bool webm_;
  int width_, height_, fps_;
  int videoWidth_ = 0, videoHeight_ = 0;
  int firstIndex_ = 0;
  int64_t pts_ = 0;
  StagedFile file_;
  AVFormatContext* format_ = nullptr;
  AVStream* stream_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::vector<uint8_t> padded_;
  std::vector<std::vector<uint8_t>> kept_;
};

}  // namespace

void VideoSize(bool webm, int width, int height, int& videoWidth, int& videoHeight) {
  videoWidth = webm ? width : (width + 1) & ~1;
  videoHeight = webm ? height : (height + 1) & ~1;
}

std::unique_ptr<FrameSink> MakeVideoSink(const std::string& target, int width, int height, int fps,
                                         std::string& error) {
  auto sink = std::make_unique<VideoSink>(IsWebm(target), width, height, fps);
  if (!sink->Open(target, error)) return nullptr;
  return sink;
}
