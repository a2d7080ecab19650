// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the loader qvelor-import reads its pictures with: any bytes as a file, opened
// once, checked through its descriptor and decoded from it. The file's name is one libvips
// would read an option from, were it ever parsed.
// The first byte chooses the size and the fit, as for the loader from memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "tools/picture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    std::string error;
    return StartPictureLoader("fuzz_import_file", error);
  }();
  if (!started || size < 1) return 0;
  const std::filesystem::path file = fuzz::ScratchFolder() / "picture.png[shrink=8]";
  if (!fuzz::WriteScratchFile(file, data + 1, size - 1)) return 0;
  const int width = 4 * (1 + (data[0] & 0x0F));
  const int height = 1 + ((data[0] >> 4) & 0x07) * 5;
  const FitMode fit = (data[0] & 0x80) != 0 ? FitMode::Pad : FitMode::Crop;
  std::vector<uint8_t> rgb;
  std::string reason;
  if (LoadFittedPicture(file.string(), width, height, fit, rgb, reason) &&
      rgb.size() != static_cast<size_t>(width) * height * 3)
    __builtin_trap();
  return 0;
}
