// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sequence as a video or an animation in the program's playback order, 1 ... N ... 2, or
// forward only: H.264 in MP4, VP9 in WebM, animated WebP, AV1 in AVIF or APNG, encoded by the
// video module.
#include <memory>
#include <string>
#include <vector>

#include "tools/frame_sink.h"
#include "tools/video_module.h"

// How a video plays: fps frames per second, the first and the last frame held holdMs longer.
struct VideoTiming {
  int fps = 10;
  int holdMs = 0;
  bool forward = false;
};

// One picture of a round: the frame (from 0) and how long it shows, in the container's time
// (frame times, or milliseconds where each picture carries its duration).
struct VideoStep {
  int frame = 0;
  int duration = 0;
};

// The pictures of one round of frameCount frames. At a constant rate a hold is whole frame
// times, rounded; WebP and APNG keep it to the millisecond.
std::vector<VideoStep> VideoSteps(int container, int frameCount, const VideoTiming& timing);
// The container follows the target's extension (see video_formats.h); frameCount frames of
// width x height will arrive.
std::unique_ptr<FrameSink> MakeVideoSink(const QvVideoModule& module, const std::string& target, int width,
                                         int height, int frameCount, const VideoTiming& timing,
                                         std::string& error);
// The picture size the video gets: H.264 and SVT-AV1 in 4:2:0 need even sizes, the rest take any.
void VideoSize(int container, int width, int height, int& videoWidth, int& videoHeight);
