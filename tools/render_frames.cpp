// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_frames.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "files/bmp_file.h"
#include "platform/dos/dos_error.h"
#include "tools/png_export.h"
#include "tools/printable_name.h"

std::string FrameFileName(const std::string& baseName, int n, const std::string& extension) {
  return baseName + (n < 10 ? "0" : "") + std::to_string(n) + "." + extension;
}

namespace {

std::string DosErrorText(uint8_t code) {
  const char* meaning = code == DosError::InvalidFunction    ? ": the write failed; is the disk full?"
                        : code == DosError::FileNotFound     ? ": file not found"
                        : code == DosError::PathNotFound     ? ": path not found"
                        : code == DosError::TooManyOpenFiles ? ": too many open files"
                        : code == DosError::AccessDenied     ? ": access denied"
                                                             : "";
  return "DOS error " + std::to_string(code) + meaning;
}

// The whole file: the header BmpCreate writes, then the rows bottom-up, 3 bytes a pixel.
bool BuildFrameFile(const FrameView& frame, std::vector<uint8_t>& file) {
  const uint16_t fw = static_cast<uint16_t>(frame.width);
  const uint16_t fh = static_cast<uint16_t>(frame.height);
  if (!BmpNewFileBytes(fw, fh, file)) return false;
  for (int row = 1; row <= fh; ++row) {
    const uint8_t* in = frame.rows + static_cast<size_t>(row - 1) * fw * 4;
    uint8_t* out = file.data() + BmpFileRowOffset(fw, fh, row);
    int x = 0;
    // Two pixels at a time: their six colour bytes out of one 8-byte word. The store writes
    // eight bytes, so the last pair of a row goes the plain way and padding stays untouched.
    for (; x + 3 <= fw; x += 2, in += 8, out += 6) {
      uint64_t pair;
      std::memcpy(&pair, in, 8);
      const uint64_t packed = (pair & 0xFFFFFFu) | ((pair >> 8) & 0xFFFFFF000000u);
      std::memcpy(out, &packed, 8);
    }
    for (; x < fw; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  return true;
}

// Buffers for the files being written: as many as are written at once, not one a thread.
class BufferPool {
 public:
  std::vector<uint8_t> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return {};
    std::vector<uint8_t> buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }
  void Give(std::vector<uint8_t> buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(buffer));
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> free_;
};

// Static: the buffers serve every frame of the run.
BufferPool& FileBuffers() {
  static BufferPool pool;
  return pool;
}

}  // namespace

bool WriteFrameFile(const OutputFolder& folder, const std::string& folderShown,
                    const std::string& baseName, const FrameView& frame, std::string& error) {
  std::vector<uint8_t> file = FileBuffers().Take();
  const std::string fileName = FrameFileName(baseName, frame.index);
  const std::string shown = folderShown + PrintableHostName(fileName);
  if (!BuildFrameFile(frame, file)) {
    FileBuffers().Give(std::move(file));
    error = "cannot write " + shown + ": the picture is too large for a bitmap file";
    return false;
  }
  const uint8_t code = WriteWholeFile(folder, fileName, file.data(), file.size());
  FileBuffers().Give(std::move(file));
  if (code == DosError::InvalidFunction) {
    error = "cannot write " + shown + " whole (" + DosErrorText(code) + ")";
    return false;
  }
  if (code != DosError::None) {
    error = "cannot create " + shown + " (" + DosErrorText(code) + ")";
    return false;
  }
  return true;
}

namespace {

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

std::unique_ptr<FrameSink> MakePngFramesSink(const std::string& hostFolder, const std::string& folderShown,
                                             const std::string& baseName, bool verbose) {
  return std::make_unique<PngFramesSink>(hostFolder, folderShown, baseName, verbose);
}
