// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sequence as a video in the program's playback order, 1 ... N ... 2: H.264 in MP4,
// VP9 in WebM, encoded by the video module.
#include <memory>
#include <string>

#include "tools/frame_sink.h"
#include "tools/video_module.h"

// The container follows the target's extension (.mp4 or .webm, any case).
std::unique_ptr<FrameSink> MakeVideoSink(const QvVideoModule& module, const std::string& target, int width,
                                         int height, int fps, std::string& error);
// The picture size the video gets: H.264 in 4:2:0 needs even sizes, VP9 takes any.
void VideoSize(bool webm, int width, int height, int& videoWidth, int& videoHeight);
