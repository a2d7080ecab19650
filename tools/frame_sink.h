// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the render loop hands each output: every computed frame, in order, once.
#include <cstdint>
#include <string>

// One frame as the engine stores it: rows from the top, each pixel blue, green, red, 0.
struct FrameView {
  int index = 0;  // 1 ... frameCount
  int width = 0;
  int height = 0;
  const uint8_t* rows = nullptr;  // height rows of width * 4 bytes, valid only during Take
};

// An output fed frame by frame. Frames arrive in order, each once; a sink that needs a frame
// later keeps its own copy. Destroying a sink that was not finished removes what it had begun.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // False with a message naming the file and the reason; the run then stops.
  virtual bool Take(const FrameView& frame, std::string& error) = 0;
  // After the last frame: the output is completed and put under its final name.
  virtual bool Finish(std::string& error) = 0;
};
