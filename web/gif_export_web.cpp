// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-render under node has no giflib nor libimagequant: --gif is refused, the frames and
// every other export are as natively.
#include "tools/gif_export.h"

std::unique_ptr<FrameSink> MakeGifSink(const std::string& target, const PlaybackSettings&, GifPalettes,
                                       std::string& error) {
  error = target + ": the web build of qvelor-render writes no GIF";
  return nullptr;
}
