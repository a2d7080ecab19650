// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/frame_store.h"

#include <cstring>

#include "lang/texts.h"
#include "platform/memory_pages.h"
#include "platform/settings.h"
#include "platform/screen/text_screen.h"
#include "platform/end_program.h"

namespace {

// The one extended-memory block of the process, as the program reserves one handle at start-up
// and every unit reaches it by offset.
uint8_t* Block = nullptr;
uint64_t BlockBytes = 0;
bool Reserved = false;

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
  Reserved = true;
  if (kb > Settings().xmsKb || kb == 0) return false;
  // Untouched pages stay unmapped, so a large block costs only what is used.
  Block = MapZeroedPages(static_cast<uint64_t>(kb) * 1024);
  if (!Block) return false;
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

void XmsPrepare(uint32_t length, uint32_t offset) {
  if (Block && InsideBlock(length, offset)) PreparePages(Block + offset, length);
}

bool XmsRelease() {
  if (!Block) return false;
  UnmapPages(Block, BlockBytes);
  Block = nullptr;
  BlockBytes = 0;
  return true;
}

const uint8_t* XmsBlock() { return Block; }
uint64_t XmsBlockBytes() { return BlockBytes; }
