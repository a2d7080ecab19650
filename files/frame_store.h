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
bool XmsRelease();
// The reserved block itself, for the engine's bulk reads; nullptr before XmsReserve.
const uint8_t* XmsBlock();
uint64_t XmsBlockBytes();
