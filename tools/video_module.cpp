// SPDX-License-Identifier: GPL-3.0-or-later
// The video encoder module: pictures to H.264 in MP4 or VP9 in WebM through FFmpeg's libraries.
// Nothing else of the tools is in it, so that it shares no state with the renderer that loads it.
#include "tools/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <thread>

struct QvVideoEncoder {
  ~QvVideoEncoder() {
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    avcodec_free_context(&codec);
    av_frame_free(&picture);
    av_packet_free(&packet);
    sws_freeContext(scaler);
  }

  bool webm = false;
  int width = 0, height = 0, fps = 0;
  int64_t pts = 0;
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  std::string error;
};

namespace {

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool Fail(QvVideoEncoder& e, const std::string& reason) {
  e.error = reason;
  // The file stays as far as it got; the caller removes it.
  if (e.format != nullptr && e.format->pb != nullptr) avio_closep(&e.format->pb);
  return false;
}

void Configure(QvVideoEncoder& e) {
  AVCodecContext* c = e.codec;
  c->width = e.width;
  c->height = e.height;
  c->time_base = AVRational{1, e.fps};
  c->framerate = AVRational{e.fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->gop_size = 2 * e.fps;
  // The conversion uses the BT.601 matrix; say so, or players guess.
  c->color_range = AVCOL_RANGE_MPEG;
  c->colorspace = AVCOL_SPC_SMPTE170M;
  c->color_primaries = AVCOL_PRI_SMPTE170M;
  c->color_trc = AVCOL_TRC_SMPTE170M;
  if (e.webm) c->bit_rate = 0;  // constant quality
  // libvpx's default is one thread, which row-mt cannot help; with threads it works on several
  // rows of the frame's tiles at once. libx264's default is one and a half threads a core, each
  // with frames of its own. Every thread adds megabytes of buffers: a few are most of the speed.
  c->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

AVDictionary* EncoderOptions(bool webm) {
  AVDictionary* options = nullptr;
  if (webm) {
    av_dict_set(&options, "crf", "28", 0);
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "4", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    // libvpx holds back 25 frames for its alternate reference, each a picture with wide
    // borders; 10 hold less than half of that.
    av_dict_set(&options, "lag-in-frames", "10", 0);
  } else {
    av_dict_set(&options, "crf", "18", 0);
    av_dict_set(&options, "preset", "medium", 0);
    // The preset looks 40 frames ahead, each frame held with its copies at half size; 20 hold
    // half of that.
    av_dict_set(&options, "rc-lookahead", "20", 0);
  }
  return options;
}

bool Open(QvVideoEncoder& e, const char* path) {
  // FFmpeg's notes about each encoder's settings are not the user's business.
  av_log_set_level(AV_LOG_ERROR);
  if (e.width <= 0 || e.height <= 0 || e.fps <= 0 || (!e.webm && (e.width % 2 != 0 || e.height % 2 != 0)))
    return Fail(e, "no video of " + std::to_string(e.width) + " x " + std::to_string(e.height) + " pictures at " +
                       std::to_string(e.fps) + " per second");
  const char* container = e.webm ? "webm" : "mp4";
  // FFmpeg takes a name as a URL: "pipe:/m.webm" would go to standard output, a folder
  // "2024-05-01T10:30" would be an unknown protocol. The file protocol, said outright, takes
  // the rest as it is; the muxer reopens the same URL to move the MP4 index to the front.
  const std::string url = std::string("file:") + path;
  if (avformat_alloc_output_context2(&e.format, nullptr, container, url.c_str()) < 0)
    return Fail(e, "the " + std::string(container) + " container is not available");
  const AVCodec* encoder = e.webm ? avcodec_find_encoder_by_name("libvpx-vp9") : avcodec_find_encoder_by_name("libx264");
  if (encoder == nullptr) encoder = avcodec_find_encoder(e.webm ? AV_CODEC_ID_VP9 : AV_CODEC_ID_H264);
  if (encoder == nullptr) return Fail(e, std::string("this FFmpeg has no ") + (e.webm ? "VP9" : "H.264") + " encoder");
  e.stream = avformat_new_stream(e.format, nullptr);
  e.codec = avcodec_alloc_context3(encoder);
  e.picture = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (e.stream == nullptr || e.codec == nullptr || e.picture == nullptr || e.packet == nullptr)
    return Fail(e, "out of memory");
  Configure(e);
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = EncoderOptions(e.webm);
  int code = avcodec_open2(e.codec, encoder, &options);
  av_dict_free(&options);
  if (code < 0) return Fail(e, "the encoder cannot be started (" + AvText(code) + ")");
  if ((code = avcodec_parameters_from_context(e.stream->codecpar, e.codec)) < 0) return Fail(e, AvText(code));
  e.stream->time_base = e.codec->time_base;
  e.picture->format = e.codec->pix_fmt;
  e.picture->width = e.width;
  e.picture->height = e.height;
  if (av_frame_get_buffer(e.picture, 0) < 0) return Fail(e, "out of memory");
  e.scaler = sws_getContext(e.width, e.height, AV_PIX_FMT_BGR0, e.width, e.height, AV_PIX_FMT_YUV420P,
                            SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (e.scaler == nullptr) return Fail(e, "no colour conversion to YUV 4:2:0");
  if ((code = avio_open(&e.format->pb, url.c_str(), AVIO_FLAG_WRITE)) < 0)
    return Fail(e, "cannot be created (" + AvText(code) + ")");
  AVDictionary* muxing = nullptr;
  // The index at the front: a browser can start playing before the whole file is there.
  if (!e.webm) av_dict_set(&muxing, "movflags", "+faststart", 0);
  code = avformat_write_header(e.format, &muxing);
  av_dict_free(&muxing);
  if (code < 0) return Fail(e, "cannot be written (" + AvText(code) + ")");
  return true;
}

bool Send(QvVideoEncoder& e, AVFrame* picture) {
  int code = avcodec_send_frame(e.codec, picture);
  if (code < 0) return Fail(e, "the encoder failed (" + AvText(code) + ")");
  while ((code = avcodec_receive_packet(e.codec, e.packet)) == 0) {
    // Every picture lasts one frame time, the last one too: without a duration a muxer may
    // leave it out of the presented span.
    if (e.packet->duration == 0) e.packet->duration = 1;
    av_packet_rescale_ts(e.packet, e.codec->time_base, e.stream->time_base);
    e.packet->stream_index = e.stream->index;
    code = av_interleaved_write_frame(e.format, e.packet);
    if (code < 0) return Fail(e, "cannot be written whole (" + AvText(code) + ")");
  }
  if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return Fail(e, "the encoder failed (" + AvText(code) + ")");
  return true;
}

// A call in a wrong state is the caller's fault, but still a failure and not a crash.
bool Ready(QvVideoEncoder& e) {
  if (e.format != nullptr && e.format->pb != nullptr && e.scaler != nullptr) return true;
  return Fail(e, "the video is not open");
}

bool AddFrame(QvVideoEncoder& e, const uint8_t* rows) {
  if (!Ready(e)) return false;
  if (av_frame_make_writable(e.picture) < 0) return Fail(e, "out of memory");
  const uint8_t* planes[1] = {rows};
  const int strides[1] = {e.width * 4};
  sws_scale(e.scaler, planes, strides, 0, e.height, e.picture->data, e.picture->linesize);
  e.picture->pts = e.pts++;
  return Send(e, e.picture);
}

bool Finish(QvVideoEncoder& e) {
  if (!Ready(e) || !Send(e, nullptr)) return false;
  const int code = av_write_trailer(e.format);
  if (code < 0) return Fail(e, "cannot be written whole (" + AvText(code) + ")");
  if (avio_closep(&e.format->pb) < 0) return Fail(e, "cannot be written whole");
  return true;
}

// No exception may leave the module: its caller knows only the table's results.
template <typename Step>
int Guarded(QvVideoEncoder* e, Step step) {
  if (e == nullptr) return 0;
  try {
    return step(*e) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    e->error.clear();
    try {
      Fail(*e, "out of memory");
    } catch (...) {
    }
  } catch (const std::exception&) {
    try {
      Fail(*e, "the encoder failed");
    } catch (...) {
    }
  }
  return 0;
}

int OpenEntry(QvVideoEncoder** encoder, const char* path, int webm, int width, int height, int fps) {
  *encoder = new (std::nothrow) QvVideoEncoder;
  if (*encoder == nullptr) return 0;
  (*encoder)->webm = webm != 0;
  (*encoder)->width = width;
  (*encoder)->height = height;
  (*encoder)->fps = fps;
  return Guarded(*encoder, [path](QvVideoEncoder& e) { return Open(e, path); });
}

int AddFrameEntry(QvVideoEncoder* encoder, const uint8_t* rows) {
  return Guarded(encoder, [rows](QvVideoEncoder& e) { return AddFrame(e, rows); });
}

int FinishEntry(QvVideoEncoder* encoder) { return Guarded(encoder, Finish); }

void CloseEntry(QvVideoEncoder* encoder) { delete encoder; }

const char* ErrorTextEntry(const QvVideoEncoder* encoder) {
  if (encoder == nullptr) return "out of memory";
  return encoder->error.empty() ? "the encoder failed" : encoder->error.c_str();
}

constexpr QvVideoModule Table = {QV_VIDEO_MODULE_VERSION, OpenEntry, AddFrameEntry, FinishEntry, CloseEntry,
                                 ErrorTextEntry};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QvVideoModule* qv_video_module(void) { return &Table; }
