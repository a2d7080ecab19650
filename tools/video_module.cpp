// SPDX-License-Identifier: GPL-3.0-or-later
// The video encoder module: pictures to H.264 in MP4, VP9 in WebM, animated WebP, AV1 in AVIF
// or APNG through FFmpeg's libraries, and pictures scaled by swscale. Nothing else of the tools
// is in it, so that it shares no state with the renderer that loads it.
#include "tools/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// What each container is written with.
struct Container {
  const char* muxer;
  const char* encoderName;
  AVCodecID codecId;  // any encoder of the codec, when the named one is missing
  const char* codecShown;
  AVPixelFormat pixels;
  bool timed;      // each picture carries its duration in ms, instead of a constant rate
  bool evenSizes;  // 4:2:0 in an encoder that takes no odd size
  int leastSide;   // the smallest width and height the encoder takes
};

// Indexed by QV_VIDEO_*. SVT-AV1 and not libaom for AVIF: libaom at a fixed quantiser ended
// the whole process with an assertion.
const Container Containers[] = {
    {"mp4", "libx264", AV_CODEC_ID_H264, "H.264", AV_PIX_FMT_YUV420P, false, true, 1},
    {"webm", "libvpx-vp9", AV_CODEC_ID_VP9, "VP9", AV_PIX_FMT_YUV420P, false, false, 1},
    {"webp", "libwebp_anim", AV_CODEC_ID_WEBP, "animated WebP", AV_PIX_FMT_YUV420P, true, false, 1},
    {"avif", "libsvtav1", AV_CODEC_ID_NONE, "SVT-AV1", AV_PIX_FMT_YUV420P, false, true, 64},
    {"apng", "apng", AV_CODEC_ID_APNG, "APNG", AV_PIX_FMT_RGB24, true, false, 1},
};

}  // namespace

struct QvVideoEncoder {
  ~QvVideoEncoder() {
    if (format != nullptr) {
      // avformat_free_context does not close the file, so this has to come first.
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    avcodec_free_context(&codec);
    av_frame_free(&picture);
    av_packet_free(&packet);
    sws_freeContext(scaler);
  }

  int container = QV_VIDEO_MP4;
  int width = 0, height = 0, fps = 0;
  int64_t pts = 0;
  std::map<int64_t, int> durations;  // of the pictures sent and not yet out, by their pts, in ms
  int lastDuration = 0;               // of the last picture sent
  std::string path;
  AVFormatContext* format = nullptr;
  // Belongs to format and is freed with it, hence no line in the destructor.
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  std::string error;
};

struct QvPictureScaler {
  ~QvPictureScaler() { sws_freeContext(context); }

  int width = 0, height = 0, toWidth = 0, toHeight = 0;
  SwsContext* context = nullptr;
  std::vector<uint8_t> from, to;  // one colour's plane before and after
};

namespace {

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Returns false so that a caller can report and leave in one statement. Closing the file also sets
// pb to null, which makes Ready refuse further pictures.
bool Fail(QvVideoEncoder& e, const std::string& reason) {
  e.error = reason;
  // The file stays as far as it got; the caller removes it.
  if (e.format != nullptr && e.format->pb != nullptr) avio_closep(&e.format->pb);
  return false;
}

const Container& Of(const QvVideoEncoder& e) { return Containers[e.container]; }

void Configure(QvVideoEncoder& e) {
  AVCodecContext* c = e.codec;
  const bool webm = e.container == QV_VIDEO_WEBM;
  c->width = e.width;
  c->height = e.height;
  c->time_base = Of(e).timed ? AVRational{1, 1000} : AVRational{1, e.fps};
  c->framerate = AVRational{e.fps, 1};
  c->pix_fmt = Of(e).pixels;
  c->gop_size = 2 * e.fps;
  // The conversion uses the BT.601 matrix; say so, or players guess.
  c->color_range = AVCOL_RANGE_MPEG;
  c->colorspace = AVCOL_SPC_SMPTE170M;
  c->color_primaries = AVCOL_PRI_SMPTE170M;
  c->color_trc = AVCOL_TRC_SMPTE170M;
  if (webm) c->bit_rate = 0;  // constant quality
  // libvpx's default is one thread, which row-mt cannot help; with threads it works on several
  // rows of the frame's tiles at once. libx264's default is one and a half threads a core, each
  // with frames of its own. Every thread adds megabytes of buffers: a few are most of the speed.
  c->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

AVDictionary* EncoderOptions(int container) {
  AVDictionary* options = nullptr;
  if (container == QV_VIDEO_WEBM) {
    av_dict_set(&options, "crf", "28", 0);
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "4", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    // libvpx holds back 25 frames for its alternate reference, each a picture with wide
    // borders; 10 hold less than half of that.
    av_dict_set(&options, "lag-in-frames", "10", 0);
  } else if (container == QV_VIDEO_MP4) {
    av_dict_set(&options, "crf", "18", 0);
    av_dict_set(&options, "preset", "medium", 0);
    // The preset looks 40 frames ahead, each frame held with its copies at half size; 20 hold
    // half of that.
    av_dict_set(&options, "rc-lookahead", "20", 0);
  } else if (container == QV_VIDEO_WEBP) {
    av_dict_set(&options, "lossless", "0", 0);
    av_dict_set(&options, "quality", "75", 0);
  } else if (container == QV_VIDEO_AVIF) {
    av_dict_set(&options, "crf", "35", 0);
    av_dict_set(&options, "preset", "8", 0);
    // SVT-AV1 sizes its picture buffers by the processors it uses: on 15 of them it held over
    // 500 MB for a 640 x 480 sequence, on two 130 MB less than that, for a tenth more time.
    av_dict_set(&options, "svtav1-params", "lp=2", 0);
  } else if (container == QV_VIDEO_APNG) {
    // Each row by the best of PNG's filters: pictures of photographs shrink by about a third.
    av_dict_set(&options, "pred", "mixed", 0);
  }
  return options;
}

// The muxer's settings: the MP4 index at the front, so that a browser can start playing
// before the whole file is there; the animations looping forever, as the GIF does.
AVDictionary* MuxerOptions(int container) {
  AVDictionary* options = nullptr;
  if (container == QV_VIDEO_MP4) av_dict_set(&options, "movflags", "+faststart", 0);
  if (container == QV_VIDEO_WEBP) av_dict_set(&options, "loop", "0", 0);
  if (container == QV_VIDEO_APNG) av_dict_set(&options, "plays", "0", 0);
  return options;
}

bool UsableSize(const QvVideoEncoder& e) {
  const Container& c = Of(e);
  if (e.width <= 0 || e.height <= 0 || e.fps <= 0) return false;
  if (c.evenSizes && (e.width % 2 != 0 || e.height % 2 != 0)) return false;
  return true;
}

bool Open(QvVideoEncoder& e, const char* path) {
  // FFmpeg's notes about each encoder's settings are not the user's business.
  av_log_set_level(AV_LOG_ERROR);
  const Container& kind = Of(e);
  if (!UsableSize(e))
    return Fail(e, "no video of " + std::to_string(e.width) + " x " + std::to_string(e.height) + " pictures at " +
                       std::to_string(e.fps) + " per second");
  if (e.width < kind.leastSide || e.height < kind.leastSide)
    return Fail(e, std::string(kind.codecShown) + " takes pictures of at least " + std::to_string(kind.leastSide) +
                       " x " + std::to_string(kind.leastSide) + ", these are " + std::to_string(e.width) + " x " +
                       std::to_string(e.height));
  // FFmpeg takes a name as a URL: "pipe:/m.webm" would go to standard output, a folder
  // "2024-05-01T10:30" would be an unknown protocol. The file protocol, said outright, takes
  // the rest as it is; the muxer reopens the same URL to move the MP4 index to the front.
  const std::string url = std::string("file:") + path;
  e.path = path;
  if (avformat_alloc_output_context2(&e.format, nullptr, kind.muxer, url.c_str()) < 0)
    return Fail(e, "the " + std::string(kind.muxer) + " container is not available");
  const AVCodec* encoder = avcodec_find_encoder_by_name(kind.encoderName);
  if (encoder == nullptr && kind.codecId != AV_CODEC_ID_NONE) encoder = avcodec_find_encoder(kind.codecId);
  if (encoder == nullptr) return Fail(e, std::string("this FFmpeg has no ") + kind.codecShown + " encoder");
  e.stream = avformat_new_stream(e.format, nullptr);
  e.codec = avcodec_alloc_context3(encoder);
  e.picture = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (e.stream == nullptr || e.codec == nullptr || e.picture == nullptr || e.packet == nullptr)
    return Fail(e, "out of memory");
  Configure(e);
  // SVT-AV1 describes itself and its settings on standard error unless told otherwise.
  if (e.container == QV_VIDEO_AVIF) setenv("SVT_LOG", "1", 0);
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = EncoderOptions(e.container);
  int code = avcodec_open2(e.codec, encoder, &options);
  av_dict_free(&options);
  if (code < 0) return Fail(e, "the encoder cannot be started (" + AvText(code) + ")");
  if ((code = avcodec_parameters_from_context(e.stream->codecpar, e.codec)) < 0) return Fail(e, AvText(code));
  e.stream->time_base = e.codec->time_base;
  e.picture->format = e.codec->pix_fmt;
  e.picture->width = e.width;
  e.picture->height = e.height;
  if (av_frame_get_buffer(e.picture, 0) < 0) return Fail(e, "out of memory");
  e.scaler = sws_getContext(e.width, e.height, AV_PIX_FMT_BGR0, e.width, e.height, kind.pixels,
                            SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (e.scaler == nullptr) return Fail(e, std::string("no colour conversion to ") + av_get_pix_fmt_name(kind.pixels));
  if ((code = avio_open(&e.format->pb, url.c_str(), AVIO_FLAG_WRITE)) < 0)
    return Fail(e, "cannot be created (" + AvText(code) + ")");
  AVDictionary* muxing = MuxerOptions(e.container);
  code = avformat_write_header(e.format, &muxing);
  av_dict_free(&muxing);
  if (code < 0) return Fail(e, "cannot be written (" + AvText(code) + ")");
  return true;
}

bool Send(QvVideoEncoder& e, AVFrame* picture) {
  int code = avcodec_send_frame(e.codec, picture);
  if (code < 0) return Fail(e, "the encoder failed (" + AvText(code) + ")");
  while ((code = avcodec_receive_packet(e.codec, e.packet)) == 0) {
    // Every picture lasts its time, the last one too: without a duration a muxer may leave it
    // out of the presented span.
    if (const auto it = e.durations.find(e.packet->pts); it != e.durations.end()) {
      e.packet->duration = it->second;
      e.durations.erase(it);
    }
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

bool AddFrame(QvVideoEncoder& e, const uint8_t* rows, int duration) {
  if (!Ready(e)) return false;
  if (duration < 1) return Fail(e, "a picture shown for no time");
  if (av_frame_make_writable(e.picture) < 0) return Fail(e, "out of memory");
  const uint8_t* planes[1] = {rows};
  const int strides[1] = {e.width * 4};
  sws_scale(e.scaler, planes, strides, 0, e.height, e.picture->data, e.picture->linesize);
  if (Of(e).timed) {
    e.picture->pts = e.pts;
    e.durations[e.pts] = duration;
    e.lastDuration = duration;
    e.pts += duration;
    return Send(e, e.picture);
  }
  // The encoder keeps its own reference to what it was sent, so the same picture can go again.
  for (int i = 0; i < duration; ++i) {
    e.picture->pts = e.pts++;
    if (!Send(e, e.picture)) return false;
  }
  return true;
}

// libwebp, given no time for the end of the last picture, shows it for the average of the
// others; the last frame chunk gets what is left of the whole run's time instead, which also
// holds when libwebp merged equal pictures into one frame. A WebP file is a RIFF list of
// chunks, each a 4-byte name, a 32-bit little-endian size and the data, padded to even; a
// frame chunk (ANMF) holds its duration in the 24 bits at data offset 12. A single picture is
// a still image without frame chunks, with nothing to set.
bool SetLastWebpDuration(const std::string& path, int64_t totalMs) {
  FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  long at = 12, lastFrame = -1;
  int64_t before = 0, last = 0;  // the frames' durations before the last one, the last one's
  unsigned char header[8 + 15];
  while (std::fseek(file, at, SEEK_SET) == 0 && std::fread(header, 1, 8, file) == 8) {
    const long size = static_cast<long>(header[4] | header[5] << 8 | header[6] << 16 | uint32_t{header[7]} << 24);
    if (std::string(reinterpret_cast<char*>(header), 4) == "ANMF") {
      if (std::fread(header + 8, 1, 15, file) != 15) break;
      before += last;
      last = header[8 + 12] | header[8 + 13] << 8 | header[8 + 14] << 16;
      lastFrame = at;
    }
    at += 8 + size + (size & 1);
  }
  const int64_t durationMs = totalMs - before;
  bool ok = true;
  if (lastFrame >= 0 && durationMs > 0 && durationMs < (1 << 24)) {
    unsigned char duration[3];
    for (int i = 0; i < 3; ++i) duration[i] = static_cast<unsigned char>(durationMs >> (8 * i));
    ok = std::fseek(file, lastFrame + 8 + 12, SEEK_SET) == 0 && std::fwrite(duration, 1, 3, file) == 3;
  }
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

bool Finish(QvVideoEncoder& e) {
  if (!Ready(e) || !Send(e, nullptr)) return false;
  // The APNG muxer times a picture by the next one's start, and the last one by this setting;
  // left alone, it would show the last picture as long as the one before.
  if (e.container == QV_VIDEO_APNG && e.lastDuration > 0 &&
      av_opt_set_q(e.format->priv_data, "final_delay", AVRational{e.lastDuration, 1000}, 0) < 0)
    return Fail(e, "the last picture's time cannot be set");
  const int code = av_write_trailer(e.format);
  if (code < 0) return Fail(e, "cannot be written whole (" + AvText(code) + ")");
  if (avio_closep(&e.format->pb) < 0) return Fail(e, "cannot be written whole");
  if (e.container == QV_VIDEO_WEBP && !SetLastWebpDuration(e.path, e.pts))
    return Fail(e, "cannot be written whole");
  return true;
}

// No exception may leave the module: its caller knows only the table's results.
template <typename Step>
int Guarded(QvVideoEncoder* e, Step step) {
  if (e == nullptr) return 0;
  try {
    return step(*e) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    // Should storing the new text fail as well, the empty string makes ErrorTextEntry fall back to
    // its general message instead of an outdated one.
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

int OpenEntry(QvVideoEncoder** encoder, const char* path, int container, int width, int height, int fps) {
  *encoder = new (std::nothrow) QvVideoEncoder;
  if (*encoder == nullptr) return 0;
  if (container < 0 || container >= static_cast<int>(std::size(Containers))) {
    (*encoder)->error = "no such container";
    return 0;
  }
  (*encoder)->container = container;
  (*encoder)->width = width;
  (*encoder)->height = height;
  (*encoder)->fps = fps;
  return Guarded(*encoder, [path](QvVideoEncoder& e) { return Open(e, path); });
}

int AddFrameEntry(QvVideoEncoder* encoder, const uint8_t* rows, int duration) {
  return Guarded(encoder, [rows, duration](QvVideoEncoder& e) { return AddFrame(e, rows, duration); });
}

int FinishEntry(QvVideoEncoder* encoder) { return Guarded(encoder, Finish); }

void CloseEntry(QvVideoEncoder* encoder) { delete encoder; }

const char* ErrorTextEntry(const QvVideoEncoder* encoder) {
  // A null encoder comes from a failed allocation in OpenEntry, so this is the fitting reason.
  if (encoder == nullptr) return "out of memory";
  return encoder->error.empty() ? "the encoder failed" : encoder->error.c_str();
}

// Each colour is scaled as a plane of its own: swscale would take packed RGB through YUV and
// back, which blurs colour edges and moves colours that no scaling needs to touch.
QvPictureScaler* OpenScalerEntry(int width, int height, int toWidth, int toHeight) {
  if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return nullptr;
  auto* scaler = new (std::nothrow) QvPictureScaler;
  if (scaler == nullptr) return nullptr;
  scaler->width = width, scaler->height = height, scaler->toWidth = toWidth, scaler->toHeight = toHeight;
  try {
    scaler->from.resize(static_cast<size_t>(width) * height);
    scaler->to.resize(static_cast<size_t>(toWidth) * toHeight);
  } catch (const std::bad_alloc&) {
    delete scaler;
    return nullptr;
  }
  // The area filter averages the pixels each new one covers: no ringing at edges, which in a
  // GIF would cost palette entries, and a flat colour stays exactly what it was.
  scaler->context = sws_getContext(width, height, AV_PIX_FMT_GRAY8, toWidth, toHeight, AV_PIX_FMT_GRAY8,
                                   SWS_AREA | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (scaler->context == nullptr) {
    delete scaler;
    return nullptr;
  }
  return scaler;
}

int ScaleEntry(QvPictureScaler* scaler, const uint8_t* from, uint8_t* to) {
  if (scaler == nullptr || from == nullptr || to == nullptr) return 0;
  const size_t pixels = scaler->from.size(), toPixels = scaler->to.size();
  std::fill(to, to + toPixels * 4, uint8_t{0});
  for (int channel = 0; channel < 3; ++channel) {
    for (size_t i = 0; i < pixels; ++i) scaler->from[i] = from[4 * i + channel];
    const uint8_t* planes[1] = {scaler->from.data()};
    const int strides[1] = {scaler->width};
    uint8_t* toPlanes[1] = {scaler->to.data()};
    const int toStrides[1] = {scaler->toWidth};
    if (sws_scale(scaler->context, planes, strides, 0, scaler->height, toPlanes, toStrides) != scaler->toHeight)
      return 0;
    for (size_t i = 0; i < toPixels; ++i) to[4 * i + channel] = scaler->to[i];
  }
  return 1;
}

void CloseScalerEntry(QvPictureScaler* scaler) { delete scaler; }

constexpr QvVideoModule Table = {QV_VIDEO_MODULE_VERSION, OpenEntry,      AddFrameEntry, FinishEntry,
                                 CloseEntry,              ErrorTextEntry, OpenScalerEntry, ScaleEntry,
                                 CloseScalerEntry};

}  // namespace

// C linkage keeps the name as QV_VIDEO_MODULE_ENTRY spells it, and default visibility exports it
// even from a build that hides symbols. The table is static, so the caller must not free it.
extern "C" __attribute__((visibility("default"))) const QvVideoModule* qv_video_module(void) { return &Table; }
