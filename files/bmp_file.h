// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Uncompressed Windows bitmaps, row by row; rows count from the top, starting at 1.
#include <cstdint>
#include <string>
#include <vector>

struct BmpFile {
  uint16_t Handle = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t DataOffset = 0;
  uint16_t PaletteOffset = 0;
  uint8_t BitCount = 0;
  bool IsOpen = false;  // Handle refers to a file this record opened and has not closed
  // What the loader needs to judge that the file is what the fields say.
  uint16_t WidthHigh = 0;
  uint16_t HeightHigh = 0;
  uint16_t DataOffsetHigh = 0;
  uint8_t BitCountHigh = 0;
  uint32_t InfoHeaderSize = 0;
  uint32_t Compression = 0;
  int32_t FileSize = 0;
};

void BmpInit();
bool BmpOpen(BmpFile& bmp, const std::string& name);          // read and write access
bool BmpOpenReadOnly(BmpFile& bmp, const std::string& name);  // for pictures only read
// Width, Height, BitCount = 24 set. The file gets its name only with BmpFinish; closed
// before that, nothing of it stays.
bool BmpCreate(BmpFile& bmp, const std::string& name);
// Closes a created file and gives it its name; false (FileError set) when that failed, and
// then nothing of it is left.
bool BmpFinish(BmpFile& bmp);
void BmpReadRow(const BmpFile& bmp, int row, void* buffer);
// False when the row could not be written whole (a full disk).
bool BmpWriteRow(const BmpFile& bmp, int row, const void* buffer);
void BmpClose(BmpFile& bmp);

// The file BmpCreate makes for a 24-bit picture of width x height, whole in memory: the
// header and the rows' padding, and room for the rows, which the caller fills at
// BmpFileRowOffset and writes at once (a buffer of the right size keeps its pixel bytes, a new
// one has zeros). False when such a file would be too large for a DOS file.
bool BmpNewFileBytes(uint16_t width, uint16_t height, std::vector<uint8_t>& file);
// Where row r (from 1, the top row) of such a file begins.
size_t BmpFileRowOffset(uint16_t width, uint16_t height, int row);
