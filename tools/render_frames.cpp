// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_frames.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "files/bmp_file.h"
#include "platform/dos/dos_error.h"
#include "platform/printable_name.h"
#include "tools/png_export.h"

// Names the numbered frame files and writes them, as bitmaps or as PNG pictures. For bitmaps,
// FrameFileLayout builds one blank file and describes where the rows lie in it; a frame's buffer
// starts as a copy of that blank, and WriteFrameFile stores the filled buffer and words any DOS
// error. PNG frames go through a sink instead, which converts each frame to RGB and writes it as
// it arrives.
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

}  // namespace

bool FrameFileLayout(int width, int height, FrameFiles& layout) {
  // The upper limit protects the narrowing below: a width of 65536 would become 0 as a 16-bit
  // value.
  if (width <= 0 || height <= 0 || width > UINT16_MAX || height > UINT16_MAX) return false;
  const uint16_t fw = static_cast<uint16_t>(width), fh = static_cast<uint16_t>(height);
  // The header and the rows' padding, the same in every file of the run.
  auto blank = std::make_shared<std::vector<uint8_t>>();
  if (!BmpNewFileBytes(fw, fh, *blank)) return false;
  layout.bytes = blank->size();
  // Row 1 is the top of the picture. At 5 pixels a row, 15 bytes are padded to 16, so row 2 starts
  // 16 bytes before this offset.
  layout.topRow = BmpFileRowOffset(fw, fh, 1);
  // Bottom-up: row 2 lies one padded row before row 1.
  layout.rowStride = -static_cast<ptrdiff_t>((size_t{fw} * 3 + 3) / 4 * 4);
  // The shared pointer is captured by value, so the blank lives as long as any copy of the layout.
  // The buffer passed in must hold at least layout.bytes.
  layout.prepare = [blank](uint8_t* file) { std::memcpy(file, blank->data(), blank->size()); };
  return true;
}

bool WriteFrameFile(const OutputFolder& folder, const std::string& folderShown, const std::string& baseName,
                    int n, const uint8_t* file, size_t bytes, std::string& error) {
  const std::string fileName = FrameFileName(baseName, n);
  const std::string shown = folderShown + PrintableHostName(fileName);
  const uint8_t code = WriteWholeFile(folder, fileName, file, bytes);
  // This code is reported as a write that broke off, every other failure as a file that could not
  // be created.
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
    // The buffer is reused from frame to frame, so Take must not run on two threads at once. The
    // cast comes first to have the product computed in size_t.
    rgb_.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    FrameToRgb(frame, rgb_.data());
    if (!WriteRgbPng(hostFolder_ + "/" + name, frame.width, frame.height, rgb_.data(), error)) {
      // The message names the file as the user gave the folder.
      const size_t cut = error.find(": ");
      // Only the reason after the first colon and space is kept; without one, the message is the
      // file's name alone.
      error = folderShown_ + name + (cut == std::string::npos ? "" : error.substr(cut));
      return false;
    }
    if (verbose_) std::printf("%s\n", (folderShown_ + name).c_str());
    return true;
  }
  // Nothing is left pending, since Take writes each picture itself.
  bool Finish(std::string&) override { return true; }

 private:
  // The shown folder must already end in its separator, as names are appended directly; the host
  // folder gets a slash in Take.
  std::string hostFolder_, folderShown_, baseName_;
  bool verbose_;
  std::vector<uint8_t> rgb_;
};

}  // namespace

std::unique_ptr<FrameSink> MakePngFramesSink(const std::string& hostFolder, const std::string& folderShown,
                                             const std::string& baseName, bool verbose) {
  return std::make_unique<PngFramesSink>(hostFolder, folderShown, baseName, verbose);
}
