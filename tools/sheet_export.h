// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A contact sheet: every frame of the sequence in a grid, each numbered below.
#include <memory>
#include <string>

#include "tools/frame_sink.h"

struct SheetLayout {
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;   // a frame or its widest number, and the margin
  int cellHeight = 0;  // a frame, the number line and the margin
  int width = 0;
  int height = 0;
};

// The grid for count frames of width x height, about as wide as it is high.
SheetLayout LayOutSheet(int count, int width, int height);
// Where the top left pixel of a frame in cell `cell` (from 0, row by row) lies.
void SheetFrameOrigin(const SheetLayout& layout, int cell, int frameWidth, int& x, int& y);
// The sheet for frames first ... last; each frame is drawn in as it comes, the file written
// by Finish.
std::unique_ptr<FrameSink> MakeSheetSink(const std::string& target, int first, int last, int width,
                                         int height, std::string& error);
