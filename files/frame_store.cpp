#include "files/frame_store.h"
void XmsInit() {}
uint32_t XmsLargestFree() { return 0; }
bool XmsReserve(uint32_t) { return false; }
bool XmsRead(uint32_t, uint32_t, void*) { return false; }
bool XmsWrite(uint32_t, const void*, uint32_t) { return false; }
bool XmsRelease() { return false; }
const uint8_t* XmsBlock() { return nullptr; }
uint64_t XmsBlockBytes() { return 0; }
