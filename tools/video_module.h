// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry table of the video encoder module, the only part of the tools that links FFmpeg.
// FFmpeg as Debian builds it brings some 130 libraries, X11 and cairo among them, into any
// process that links it; the renderer loads this module only when a video or a scaled export
// is asked for.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QV_VIDEO_MODULE_FILE "qvelor-video.so"
#define QV_VIDEO_MODULE_ENTRY "qv_video_module"
// Raised whenever the table or the meaning of a field changes.
#define QV_VIDEO_MODULE_VERSION 2

// The containers, with their encoders.
enum {
  QV_VIDEO_MP4 = 0,   // H.264
  QV_VIDEO_WEBM = 1,  // VP9
  QV_VIDEO_WEBP = 2,  // animated WebP, lossy, looping forever
  QV_VIDEO_AVIF = 3,  // an AV1 image sequence
  QV_VIDEO_APNG = 4   // animated PNG, looping forever
};

typedef struct QvVideoEncoder QvVideoEncoder;
typedef struct QvPictureScaler QvPictureScaler;

typedef struct QvVideoModule {
  int version;  // QV_VIDEO_MODULE_VERSION as the module was built
  // Starts writing the file at path, which the caller has created and the encoder overwrites:
  // container one of QV_VIDEO_*, pictures width x height (both even for MP4 and AVIF) at fps
  // frames per second. 1 on success, else 0. *encoder is set either way, NULL only when memory
  // ran out; the caller closes it in both cases.
  int (*open)(QvVideoEncoder** encoder, const char* path, int container, int width, int height, int fps);
  // One picture: height rows from the top, each width * 4 bytes blue, green, red, 0; shown for
  // duration, at least 1, in the container's time: frame times in MP4, WebM and AVIF, where
  // the picture is repeated to keep the rate constant, milliseconds in WebP and APNG.
  // 1 on success, else 0.
  int (*add_frame)(QvVideoEncoder* encoder, const uint8_t* rows, int duration);
  // After the last picture: the rest of the pictures and the index written, the file closed.
  // 1 on success, else 0.
  int (*finish)(QvVideoEncoder* encoder);
  // Frees the encoder. A file not finished is left incomplete, for the caller to remove.
  void (*close)(QvVideoEncoder* encoder);
  // Why the last failed call failed, in English, without the file's name; valid until the
  // next call on the encoder.
  const char* (*error_text)(const QvVideoEncoder* encoder);

  // A scaler of pictures in the layout add_frame takes, from width x height to toWidth x
  // toHeight, with a filter for shrinking. NULL when the sizes are not positive or memory ran
  // out.
  QvPictureScaler* (*open_scaler)(int width, int height, int toWidth, int toHeight);
  // One picture into to, toHeight rows of toWidth * 4 bytes; the fourth byte of each pixel is 0.
  // 1 on success, else 0.
  int (*scale)(QvPictureScaler* scaler, const uint8_t* from, uint8_t* to);
  void (*close_scaler)(QvPictureScaler* scaler);
} QvVideoModule;

// The type of the one symbol the module exports, QV_VIDEO_MODULE_ENTRY.
typedef const QvVideoModule* (*QvVideoModuleEntry)(void);

#ifdef __cplusplus
}
#endif
