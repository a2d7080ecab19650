// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_frames.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "platform/dos_files.h"
#include "tools/printable_name.h"

std::string FrameFileName(const std::string& baseName, int n) {
  return baseName + (n < 10 ? "0" : "") + std::to_string(n) + ".bmp";
}

namespace {

std::string DosErrorText(uint8_t code) {
  const char* meaning = code == 2   ? ": file not found"
                        : code == 3 ? ": path not found"
                        : code == 4 ? ": too many open files"
                        : code == 5 ? ": access denied"
                                    : "";
  return "DOS error " + std::to_string(code) + meaning;
}

// The picture's pixel array as the file holds it: rows bottom-up, each padded to 4 bytes,
// the top row of the frame (its first stored row) last.
void BuildPixelArray(int frame, std::vector<uint8_t>& array) {
  const int fw = App.frameWidth;
  const int fh = App.frameHeight;
  const size_t stride = (static_cast<size_t>(fw) * 3 + 3) & ~size_t{3};
  array.assign(stride * static_cast<size_t>(fh), 0);
  std::vector<uint8_t> stored(static_cast<size_t>(fw) * 4);
  for (int row = 0; row < fh; ++row) {
    const uint32_t offset = static_cast<uint32_t>(App.frameBase + (frame - 1) * App.frameBytes +
                                                  4 * fw * row);
    XmsRead(static_cast<uint32_t>(stored.size()), offset, stored.data());
    uint8_t* out = array.data() + stride * static_cast<size_t>(fh - 1 - row);
    for (int x = 0; x < fw; ++x) {
      out[3 * x] = stored[4 * x];
      out[3 * x + 1] = stored[4 * x + 1];
      out[3 * x + 2] = stored[4 * x + 2];
    }
  }
}

// The same bytes BmpWriteRow puts there row by row, in a few large writes: a row at a time
// costs two system calls, and a sequence has tens of thousands of rows.
bool WritePixelArray(const BmpFile& record, const std::vector<uint8_t>& array) {
  constexpr size_t Block = 32768;
  SeekFile(record.Handle, record.DataOffset);
  if (FileError != 0) return false;
  for (size_t done = 0; done < array.size();) {
    const size_t n = std::min(Block, array.size() - done);
    WriteBlock(record.Handle, static_cast<uint16_t>(n), array.data() + done);
    if (FileError != 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

bool WriteFrameFile(const std::string& folderDos, const std::string& folderShown,
                    const std::string& baseName, int n, bool verbose, std::string& error) {
  static std::vector<uint8_t> array;
  const std::string fileName = FrameFileName(baseName, n);
  const std::string shown = folderShown + PrintableHostName(fileName);
  BmpFile record;
  record.Width = static_cast<uint16_t>(App.frameWidth);
  record.Height = static_cast<uint16_t>(App.frameHeight);
  record.BitCount = 24;
  if (!BmpCreate(record, folderDos + fileName)) {
    // A header that could not be written leaves no file behind, and no error code either.
    error = "cannot create " + shown +
            (FileError != 0 ? " (" + DosErrorText(FileError) + ")"
                            : " (its header could not be written; is the disk full?)");
    return false;
  }
  BuildPixelArray(n, array);
  const bool whole = WritePixelArray(record, array);
  const uint8_t writeError = FileError;
  BmpClose(record);
  if (!whole) {
    // A picture cut short would claim rows it does not have.
    EraseFile(folderDos + fileName);
    error = "cannot write " + shown + " whole (" + DosErrorText(writeError) + "; is the disk full?)";
    return false;
  }
  if (verbose) std::printf("%s\n", shown.c_str());
  return true;
}
