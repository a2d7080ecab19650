// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One block of "extended memory" for the source images and every computed frame.
// Moves outside the reserved block fail and copy nothing.
#include <cstdint>

void XmsInit();
uint32_t XmsLargestFree();    // KB
bool XmsReserve(uint32_t kb);
bool XmsRead(uint32_t length, uint32_t offset, void* buffer);
bool XmsWrite(uint32_t length, const void* buffer, uint32_t offset);
// Makes the bytes at offset present ahead of a write that is to come; what they hold stays.
void XmsPrepare(uint32_t length, uint32_t offset);
// The bytes at offset are all to be written soon: the host may give them large pages.
void XmsPreferLargePages(uint32_t length, uint32_t offset);
bool XmsRelease();
// The bytes at offset, to be written in place (rows read straight from the screen); nullptr
// where they lie outside the block.
uint8_t* XmsSpan(uint32_t length, uint32_t offset);
// The reserved block itself, for the engine's bulk reads; nullptr before XmsReserve.
const uint8_t* XmsBlock();
uint64_t XmsBlockBytes();

// Where the pixels lie in the block, and what it has room for. Image n (1 or 2) takes
// 3 * w * h bytes from (n - 1) * 3 * w * h, a row 3 * w of them; the frames follow both images,
// frame k (from 1) at frameBase + (k - 1) * frameBytes with frameBase = 6 * w * h and
// frameBytes = 4 * fw * fh, a row 4 * fw of them. The program keeps w, h, fw, fh, frameBase
// and frameBytes in App; these rules only compute.
int64_t StoreImageBytes(int32_t imageWidth, int32_t imageHeight);
int64_t StoreImageRowOffset(int image, int row, int32_t imageWidth, int32_t imageHeight);
int64_t StoreFrameBase(int32_t imageWidth, int32_t imageHeight);
int64_t StoreFrameBytes(int32_t frameWidth, int32_t frameHeight);
// Row `row` (from 1) of frame index j (frame j + 1) at the places the program holds; false
// when it would lie outside the 32 bits of a block offset.
bool StoreFrameRowOffset(int32_t frameBase, int32_t frameBytes, int32_t frameWidth, int frameIndex,
                         int row, uint32_t& offset);
// The bytes both images and frameCount frames take; sizes below 0 take none.
uint64_t StoreSequenceBytes(int32_t imageWidth, int32_t imageHeight, int32_t frameWidth,
                            int32_t frameHeight, int frameCount);
// Whether that many bytes lie in a block of blockBytes, every offset within 32 bits.
bool StoreHolds(uint64_t neededBytes, uint64_t blockBytes);
// The size of a block of xmsKb KB, as App keeps it (signed; below 0 none).
uint64_t StoreKbBytes(int64_t xmsKb);
// An image is admitted when (w * h * 18) div 1024 < xmsKb.
bool StoreAdmitsImage(int32_t imageWidth, int32_t imageHeight, int64_t xmsKb);
// How many frames fit beside both images: (xmsKb * 1024 - 6 * w * h) div (4 * fw * fh),
// 0 for frames of no pixels, held to 32 bits.
int32_t StoreFrameCapacity(int64_t xmsKb, int32_t imageWidth, int32_t imageHeight,
                           int32_t frameWidth, int32_t frameHeight);
