// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for qvelor-import's picture loader: any bytes, read and fitted through libvips
// as the tool reads a file.
// The first byte chooses the size and the fit, so that both ways of fitting are reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/picture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    std::string error;
    return StartPictureLoader("fuzz_import", error);
  }();
  if (!started || size < 1) return 0;
  const int width = 4 * (1 + (data[0] & 0x0F));
  const int height = 1 + ((data[0] >> 4) & 0x07) * 5;
  const FitMode fit = (data[0] & 0x80) != 0 ? FitMode::Pad : FitMode::Crop;
  std::vector<uint8_t> rgb;
  std::string reason;
  if (LoadFittedPictureFromMemory(data + 1, size - 1, width, height, fit, rgb, reason) &&
      rgb.size() != static_cast<size_t>(width) * height * 3)
    __builtin_trap();
  return 0;
}
