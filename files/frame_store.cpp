// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/frame_store.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "lang/texts.h"
#include "platform/memory_pages.h"
#include "platform/settings.h"
#include "platform/screen/text_screen.h"
#include "platform/end_program.h"

namespace {

// The one extended-memory block of the process, as the program reserves one handle at start-up
// and every unit reaches it by offset.
uint8_t* Block = nullptr;
// It stays 0 for as long as Block is null, so the bounds check then refuses every move of at least
// one byte.
uint64_t BlockBytes = 0;
// Records that a reservation was attempted, not that it succeeded. XmsRelease leaves it set, so
// moves after a release return false instead of ending the program, and a second XmsReserve still
// ends it.
bool Reserved = false;

// The sum is taken in 64 bits because two 32-bit values could wrap to a small one and pass. The
// end may touch the block's end: in a block of 1024 bytes, offset 1000 takes 24 bytes but not 25.
bool InsideBlock(uint32_t length, uint32_t offset) {
  return static_cast<uint64_t>(offset) + length <= BlockBytes;
}

void RequireReservation() {
  if (Reserved) return;
  WriteLine(Text(TextId::XmsNotReserved));
  EndProgram();
}

}  // namespace

// The emulated driver is always there, so the program never stops here.
void XmsInit() {}

uint32_t XmsLargestFree() { return Reserved ? 0 : Settings().xmsKb; }

bool XmsReserve(uint32_t kb) {
  if (Reserved) {
    WriteLine(Text(TextId::XmsReservedTwice));
    EndProgram();
  }
  // Set before the size is judged, so a refused or failed request also uses up the single attempt.
  Reserved = true;
  if (kb > Settings().xmsKb || kb == 0) return false;
  // Untouched pages stay unmapped, so a large block costs only what is used.
  Block = MapZeroedPages(static_cast<uint64_t>(kb) * 1024);
  if (!Block) return false;
  // Follows the null check, so a failed mapping leaves the size at 0.
  BlockBytes = static_cast<uint64_t>(kb) * 1024;
  return true;
}

bool XmsRead(uint32_t length, uint32_t offset, void* buffer) {
  RequireReservation();
  if (!Block || !InsideBlock(length, offset)) return false;
  std::memcpy(buffer, Block + offset, length);
  return true;
}

bool XmsWrite(uint32_t length, const void* buffer, uint32_t offset) {
  RequireReservation();
  if (!Block || !InsideBlock(length, offset)) return false;
  std::memcpy(Block + offset, buffer, length);
  return true;
}

uint8_t* XmsSpan(uint32_t length, uint32_t offset) {
  RequireReservation();
  return Block && InsideBlock(length, offset) ? Block + offset : nullptr;
}

void XmsPrepare(uint32_t length, uint32_t offset) {
  // Does nothing when the range lies outside the block or none is held; unlike the moves, it never
  // ends the program.
  if (Block && InsideBlock(length, offset)) PreparePages(Block + offset, length);
}

void XmsPreferLargePages(uint32_t length, uint32_t offset) {
  if (Block && InsideBlock(length, offset)) PreferLargePages(Block + offset, length);
}

bool XmsRelease() {
  if (!Block) return false;
  // Unmapping needs the old size, so both variables are reset only afterwards. Pointers obtained
  // from XmsSpan or XmsBlock are invalid from here on.
  UnmapPages(Block, BlockBytes);
  Block = nullptr;
  BlockBytes = 0;
  return true;
}

const uint8_t* XmsBlock() { return Block; }
uint64_t XmsBlockBytes() { return BlockBytes; }

int64_t StoreImageBytes(int32_t imageWidth, int32_t imageHeight) {
  return 3 * int64_t{imageWidth} * imageHeight;
}

int64_t StoreImageRowOffset(int image, int row, int32_t imageWidth, int32_t imageHeight) {
  // Image and row both count from 1. For images of 4 x 3, row 2 of image 2 starts at 36 + 12 = 48.
  return (int64_t{image} - 1) * StoreImageBytes(imageWidth, imageHeight) + (int64_t{row} - 1) * 3 * imageWidth;
}

int64_t StoreFrameBase(int32_t imageWidth, int32_t imageHeight) {
  return 2 * StoreImageBytes(imageWidth, imageHeight);
}

int64_t StoreFrameBytes(int32_t frameWidth, int32_t frameHeight) {
  return 4 * int64_t{frameWidth} * frameHeight;
}

bool StoreFrameRowOffset(int32_t frameBase, int32_t frameBytes, int32_t frameWidth, int frameIndex,
                         int row, uint32_t& offset) {
  if (frameIndex < 0 || row < 1) return false;
  // The frame index counts from 0 but the row from 1. With frameBase 72 and frames of 4 x 3 (48
  // bytes), index 1 and row 2 give 72 + 48 + 16 = 136.
  const int64_t at = int64_t{frameBase} + int64_t{frameIndex} * frameBytes + (int64_t{row} - 1) * frameWidth * 4;
  // On failure the caller's offset is left unchanged.
  if (at < 0 || at > UINT32_MAX) return false;
  offset = static_cast<uint32_t>(at);
  return true;
}

uint64_t StoreSequenceBytes(int32_t imageWidth, int32_t imageHeight, int32_t frameWidth,
                            int32_t frameHeight, int frameCount) {
  // 128 bits, so that no product of 32-bit sizes can wrap; beyond 64 bits nothing fits anyway.
  using Wide = unsigned __int128;
  auto size = [](int64_t v) { return static_cast<Wide>(std::max<int64_t>(v, 0)); };
  const Wide needed = 6 * size(imageWidth) * size(imageHeight) +
                      size(frameCount) * 4 * size(frameWidth) * size(frameHeight);
  // The capped value exceeds UINT32_MAX, so StoreHolds refuses it whatever the block's size.
  return needed > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(needed);
}

bool StoreHolds(uint64_t neededBytes, uint64_t blockBytes) {
  return neededBytes <= blockBytes && neededBytes <= UINT32_MAX;
}

uint64_t StoreKbBytes(int64_t xmsKb) { return static_cast<uint64_t>(std::max<int64_t>(xmsKb, 0)) * 1024; }

// The division drops the remainder and the comparison is strict: 640 x 480 gives 5400, so 5400 KB
// refuses it and 5401 KB admits it.
bool StoreAdmitsImage(int32_t imageWidth, int32_t imageHeight, int64_t xmsKb) {
  // 64-bit, so that no product of 16-bit sizes can wrap.
  return (int64_t{imageWidth} * imageHeight * 18) / 1024 < xmsKb;
}

int32_t StoreFrameCapacity(int64_t xmsKb, int32_t imageWidth, int32_t imageHeight,
                           int32_t frameWidth, int32_t frameHeight) {
  const int64_t frameRoom = StoreFrameBytes(frameWidth, frameHeight);
  // Also keeps the division below from dividing by zero.
  if (frameRoom <= 0) return 0;
  // Negative when the images alone exceed the block, and the result can then be negative too. With
  // 1024 KB and 320 x 200 throughout, 1048576 - 384000 = 664576 bytes remain, which is 2 whole
  // frames of 256000.
  const int64_t free = xmsKb * 1024 - StoreFrameBase(imageWidth, imageHeight);
  const int64_t n = free / frameRoom;
  return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
