#include "tools/render_frames.h"

#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "platform/dos_files.h"

std::string FrameFileName(const std::string& baseName, int n) {
  return baseName + (n < 10 ? "0" : "") + std::to_string(n) + ".bmp";
}

bool WriteFrameFiles(const std::string& folderDos, const std::string& folderShown,
                     const std::string& baseName, int first, int last, bool verbose,
                     std::string& error) {
  const int fw = App.frameWidth;
  const int fh = App.frameHeight;
  std::vector<uint8_t> stored(static_cast<size_t>(fw) * 4);
  std::vector<uint8_t> pixels(static_cast<size_t>(fw) * 3);
  for (int n = first; n <= last; ++n) {
    const std::string fileName = FrameFileName(baseName, n);
    const std::string shown = folderShown + fileName;
    BmpFile record;
    record.Width = static_cast<uint16_t>(fw);
    record.Height = static_cast<uint16_t>(fh);
    record.BitCount = 24;
    if (!BmpCreate(record, folderDos + fileName)) {
      error = "cannot create " + shown + " (DOS error " + std::to_string(FileError) + ")";
      return false;
    }
    bool whole = true;
    for (int row = 0; row < fh && whole; ++row) {
      const uint32_t offset = static_cast<uint32_t>(App.frameBase + (n - 1) * App.frameBytes +
                                                    4 * fw * row);
      XmsRead(static_cast<uint32_t>(stored.size()), offset, stored.data());
      for (int x = 0; x < fw; ++x) {
        pixels[3 * x] = stored[4 * x];
        pixels[3 * x + 1] = stored[4 * x + 1];
        pixels[3 * x + 2] = stored[4 * x + 2];
      }
      whole = BmpWriteRow(record, row + 1, pixels.data());
    }
    BmpClose(record);
    if (!whole) {
      error = "cannot write " + shown + " whole (DOS error " + std::to_string(FileError) +
              "; is the disk full?)";
      return false;
    }
    if (verbose) std::printf("%s\n", shown.c_str());
  }
  return true;
}
