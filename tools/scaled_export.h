// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exports at another size than the frames: each frame scaled once, by the video module's
// scaler, before the exports take it.
#include <memory>
#include <string>
#include <vector>

#include "tools/frame_sink.h"
#include "tools/video_module.h"

// The exports' size for frames of width x height: percent of it when percent is not 0, else
// fitted inside boxWidth x boxHeight with the frames' aspect ratio kept; never larger than the
// frames, each side rounded to the nearest pixel and at least 1.
void ScaledSize(int width, int height, int percent, int boxWidth, int boxHeight, int& scaledWidth,
                int& scaledHeight);
// A sink that hands frames of width x height to every one of exports as toWidth x toHeight,
// and finishes them in their order. nullptr with a message when no scaler can be made.
std::unique_ptr<FrameSink> MakeScaledSink(const QvVideoModule& module, int width, int height, int toWidth,
                                          int toHeight, std::vector<std::unique_ptr<FrameSink>> exports,
                                          std::string& error);
