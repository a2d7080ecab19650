#include "files/bmp_file.h"
void BmpInit() {}
bool BmpOpen(BmpFile&, const std::string&) { return false; }
bool BmpOpenReadOnly(BmpFile&, const std::string&) { return false; }
bool BmpCreate(BmpFile&, const std::string&) { return false; }
void BmpReadRow(const BmpFile&, int, void*) {}
bool BmpWriteRow(const BmpFile&, int, const void*) { return false; }
void BmpClose(BmpFile& b) { b.IsOpen = false; }
