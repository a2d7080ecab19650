// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG files of frames and sheets, through libpng.
#include <cstdint>
#include <memory>
#include <string>

#include "tools/frame_sink.h"
#include "tools/staged_file.h"

// Writes width x height pixels of rgb (3 bytes each, rows from the top) as an 8-bit RGB PNG
// to target, staged and renamed into place; false with a message naming the file.
bool WriteRgbPng(const std::string& target, int width, int height, const uint8_t* rgb,
                 std::string& error);
// The frame's pixels as rgb bytes, rows from the top.
void FrameToRgb(const FrameView& frame, uint8_t* rgb);

// The same file written a few rows at a time, so that a large picture is never whole in
// memory. Unless finished, nothing of it stays.
class PngRowWriter {
 public:
  PngRowWriter();
  ~PngRowWriter();
  PngRowWriter(const PngRowWriter&) = delete;
  PngRowWriter& operator=(const PngRowWriter&) = delete;

  // Creates the staged file and writes the header; false with a message naming the file.
  bool Open(const std::string& target, int width, int height, std::string& error);
  // The next `count` rows of rgb, 3 bytes a pixel.
  bool Write(const uint8_t* rgb, int count, std::string& error);
  // After the last row: completes the file and renames it onto the target.
  bool Finish(std::string& error);

 private:
  struct Encoder;
  bool Failed(std::string& error);

  StagedFile file_;
  std::unique_ptr<Encoder> encoder_;
  int width_ = 0;
};
