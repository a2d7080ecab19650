// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_frames.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/bmp_file.h"
#include "platform/dos_files.h"
#include "tools/png_export.h"
#include "tools/printable_name.h"

std::string FrameFileName(const std::string& baseName, int n, const std::string& extension) {
  return baseName + (n < 10 ? "0" : "") + std::to_string(n) + "." + extension;
}

namespace {

std::string DosErrorText(uint8_t code) {
  const char* meaning = code == DosError::FileNotFound       ? ": file not found"
                        : code == DosError::PathNotFound     ? ": path not found"
                        : code == DosError::TooManyOpenFiles ? ": too many open files"
                        : code == DosError::AccessDenied     ? ": access denied"
                                                             : "";
  return "DOS error " + std::to_string(code) + meaning;
}

// The picture's pixel array as the file holds it: rows bottom-up, each padded to 4 bytes,
// the top row of the frame (its first stored row) last.
void BuildPixelArray(const FrameView& frame, std::vector<uint8_t>& array) {
  const int fw = frame.width;
  const int fh = frame.height;
  const size_t stride = (static_cast<size_t>(fw) * 3 + 3) & ~size_t{3};
  array.assign(stride * static_cast<size_t>(fh), 0);
  for (int row = 0; row < fh; ++row) {
    const uint8_t* stored = frame.rows + static_cast<size_t>(row) * fw * 4;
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
                    const std::string& baseName, const FrameView& frame, bool verbose,
                    std::string& error) {
  static std::vector<uint8_t> array;
  const std::string fileName = FrameFileName(baseName, frame.index);
  const std::string shown = folderShown + PrintableHostName(fileName);
  BmpFile record;
  record.Width = static_cast<uint16_t>(frame.width);
  record.Height = static_cast<uint16_t>(frame.height);
  record.BitCount = 24;
  if (!BmpCreate(record, folderDos + fileName)) {
    // A header that could not be written leaves no file behind, and no error code either.
    error = "cannot create " + shown +
            (FileError != 0 ? " (" + DosErrorText(FileError) + ")"
                            : " (its header could not be written; is the disk full?)");
    return false;
  }
  BuildPixelArray(frame, array);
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

namespace {

class BmpFramesSink final : public FrameSink {
 public:
  BmpFramesSink(std::string folderDos, std::string folderShown, std::string baseName, bool verbose)
      : folderDos_(std::move(folderDos)), folderShown_(std::move(folderShown)),
        baseName_(std::move(baseName)), verbose_(verbose) {}
  bool Take(const FrameView& frame, std::string& error) override {
    return WriteFrameFile(folderDos_, folderShown_, baseName_, frame, verbose_, error);
  }
  bool Finish(std::string&) override { return true; }

 private:
  std::string folderDos_, folderShown_, baseName_;
  bool verbose_;
};

class PngFramesSink final : public FrameSink {
 public:
  PngFramesSink(std::string hostFolder, std::string folderShown, std::string baseName, bool verbose)
      : hostFolder_(std::move(hostFolder)), folderShown_(std::move(folderShown)),
        baseName_(std::move(baseName)), verbose_(verbose) {}
  bool Take(const FrameView& frame, std::string& error) override {
    const std::string name = FrameFileName(baseName_, frame.index, "png");
    rgb_.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    FrameToRgb(frame, rgb_.data());
    if (!WriteRgbPng(hostFolder_ + "/" + name, frame.width, frame.height, rgb_.data(), error)) {
      // The message names the file as the user gave the folder.
      const size_t cut = error.find(": ");
      error = folderShown_ + name + (cut == std::string::npos ? "" : error.substr(cut));
      return false;
    }
    if (verbose_) std::printf("%s\n", (folderShown_ + name).c_str());
    return true;
  }
  bool Finish(std::string&) override { return true; }

 private:
  std::string hostFolder_, folderShown_, baseName_;
  bool verbose_;
  std::vector<uint8_t> rgb_;
};

}  // namespace

std::unique_ptr<FrameSink> MakeBmpFramesSink(const std::string& folderDos, const std::string& folderShown,
                                             const std::string& baseName, bool verbose) {
  return std::make_unique<BmpFramesSink>(folderDos, folderShown, baseName, verbose);
}

std::unique_ptr<FrameSink> MakePngFramesSink(const std::string& hostFolder, const std::string& folderShown,
                                             const std::string& baseName, bool verbose) {
  return std::make_unique<PngFramesSink>(hostFolder, folderShown, baseName, verbose);
}
