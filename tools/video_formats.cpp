// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/video_formats.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "tools/video_module.h"

namespace {

// .png is not among them: --format png and --sheet already mean still PNGs.
const VideoFormat Formats[] = {
    {".mp4", QV_VIDEO_MP4, "H.264"},           {".webm", QV_VIDEO_WEBM, "VP9"},
    {".webp", QV_VIDEO_WEBP, "animated WebP"}, {".avif", QV_VIDEO_AVIF, "AV1"},
    {".apng", QV_VIDEO_APNG, "animated PNG"},
};

// Only the text is lowered, so the suffix must be lower case already. The size test keeps the
// start of the comparison inside the text.
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                    [](char s, char t) { return std::tolower(static_cast<unsigned char>(t)) == s; });
}

}  // namespace

const VideoFormat* VideoFormatOf(const std::string& target) {
  for (const VideoFormat& format : Formats) {
    // Points into the static table, so the caller never frees it.
    if (EndsWithNoCase(target, format.extension)) return &format;
  }
  return nullptr;
}

std::string VideoFormatList() {
  std::string list;
  for (size_t i = 0; i < std::size(Formats); ++i) {
    // The last entry is joined by "or", those between by commas: the list ends in ".avif (AV1) or
    // .apng (animated PNG)".
    if (i > 0) list += i + 1 == std::size(Formats) ? " or " : ", ";
    list += std::string(Formats[i].extension) + " (" + Formats[i].shown + ")";
  }
  return list;
}
