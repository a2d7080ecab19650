// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video formats --video writes, each named by its file's extension.
#include <string>

// One format: the extension (lower case, with its dot), the container (QV_VIDEO_*) and what
// messages call it.
struct VideoFormat {
  const char* extension;
  int container;
  const char* shown;
};

// The format a target's name ends in, in any case; nullptr when it names none.
const VideoFormat* VideoFormatOf(const std::string& target);
// Every accepted extension with its format, for a refusal: ".mp4 (H.264), .webm (VP9), ...".
std::string VideoFormatList();
