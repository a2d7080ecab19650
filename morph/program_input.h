// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's side of the engine: the input record filled from App and the frame store,
// and what the program derives from App for it (frame size, geometry, falloff table), with
// the clamped reads of the source images and the frames' places in the store.
#include <cstdint>

#include "morph/morph_input.h"

// The record for App's image pair, points and options: the images as they lie in the frame
// store, valid until the store or App changes. Where the block does not hold both images the
// record gets a copy read pixel by pixel, as SampleStart and SampleEnd read them, valid until
// the next call.
MorphInput ProgramMorphInput();

// frameWidth and frameHeight from the image size and the size divisor (0 and 1: full size).
void SetFrameSize();
// displayScale, with 0 taken as 1 (the same source positions, and the key frames are kept).
int SourceScale();
// App's falloff table; the program calls it at start-up.
void FillFalloffTable();
// Fills geometry[1 .. pointCount] from the points; moves an end position one pixel when a
// segment would be vertical or horizontal (the change stays in the point table).
void PrepareGeometry();

// Clamped pixel reads of the two source images in the store, x and y counted from 1.
void SampleStart(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue);
void SampleEnd(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue);
// Store offset of row `row` (from 1) of frame j + 1; false when it lies outside 32 bits.
bool FrameRowOffset(int frameIndex, int row, uint32_t& offset);
