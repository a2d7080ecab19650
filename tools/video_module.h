// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry table of the video encoder module, the only part of the tools that links FFmpeg.
// FFmpeg as Debian builds it brings some 130 libraries, X11 and cairo among them, into any
// process that links it; the renderer loads this module only when a video is asked for.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QV_VIDEO_MODULE_FILE "qvelor-video.so"
#define QV_VIDEO_MODULE_ENTRY "qv_video_module"
// Raised whenever the table or the meaning of a field changes.
#define QV_VIDEO_MODULE_VERSION 1

typedef struct QvVideoEncoder QvVideoEncoder;

typedef struct QvVideoModule {
  int version;  // QV_VIDEO_MODULE_VERSION as the module was built
  // Starts writing the file at path, which the caller has created and the encoder overwrites:
  // H.264 in MP4, or VP9 in WebM when webm is not 0, of pictures width x height (both even
  // for H.264) at fps frames per second. 1 on success, else 0. *encoder is set either way,
  // NULL only when memory ran out; the caller closes it in both cases.
  int (*open)(QvVideoEncoder** encoder, const char* path, int webm, int width, int height, int fps);
  // One picture: height rows from the top, each width * 4 bytes blue, green, red, 0.
  // 1 on success, else 0.
  int (*add_frame)(QvVideoEncoder* encoder, const uint8_t* rows);
  // After the last picture: the rest of the pictures and the index written, the file closed.
  // 1 on success, else 0.
  int (*finish)(QvVideoEncoder* encoder);
  // Frees the encoder. A file not finished is left incomplete, for the caller to remove.
  void (*close)(QvVideoEncoder* encoder);
  // Why the last failed call failed, in English, without the file's name; valid until the
  // next call on the encoder.
  const char* (*error_text)(const QvVideoEncoder* encoder);
} QvVideoModule;

// The type of the one symbol the module exports, QV_VIDEO_MODULE_ENTRY.
typedef const QvVideoModule* (*QvVideoModuleEntry)(void);

#ifdef __cplusplus
}
#endif
