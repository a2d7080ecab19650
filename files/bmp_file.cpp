// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/bmp_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/dos/dos_files.h"

namespace {

// Everything BmpOpen reads lies in the first 34 bytes (up to the compression field); a file
// shorter than that cannot be what its header claims.
constexpr int32_t HeaderBytesRead = 34;
constexpr uint32_t WrittenHeaderBytes = 54;
constexpr uint16_t MaxBlock = 32768;

// The unit keeps the length of its last transfer as the file layer keeps FileError: a result
// the caller may look at afterwards.
int32_t LastRowLength = 0;  // bytes of the last row transferred

uint32_t RowLength(const BmpFile& bmp) {
  return static_cast<uint32_t>(bmp.Width) * (bmp.BitCount / 8u);
}

uint32_t RowStride(const BmpFile& bmp) { return (RowLength(bmp) + 3u) & ~3u; }

// Where row r (1 = top) starts in the file, or -1 when it is not a row of the picture or
// lies beyond what a DOS file position can address.
int64_t RowPosition(const BmpFile& bmp, int row) {
  if (row < 1 || row > bmp.Height) return -1;
  const int64_t position = static_cast<int64_t>(bmp.DataOffset) +
                           static_cast<int64_t>(RowStride(bmp)) * (bmp.Height - row);
  return position > INT32_MAX ? -1 : position;
}

uint16_t WordAt(uint16_t handle, int32_t offset) {
  SeekFile(handle, offset);
  return ReadWord(handle);
}

uint32_t DoubleWordAt(uint16_t handle, int32_t offset) {
  const uint32_t low = WordAt(handle, offset);
  const uint32_t high = ReadWord(handle);
  return low | (high << 16);
}

// Reads the header fields of the file just opened; false when the file is too short for them
// or a read fails.
bool ReadHeader(BmpFile& bmp) {
  const uint16_t h = bmp.Handle;
  const int32_t length = FileLength(h);
  if (FileError != 0 || length < HeaderBytesRead) return false;
  SeekFile(h, 0);
  const uint8_t b = ReadByte(h);
  const uint8_t m = ReadByte(h);
  if (FileError != 0 || b != 'B' || m != 'M') return false;
  bmp.FileSize = length;
  bmp.DataOffset = WordAt(h, 10);
  bmp.DataOffsetHigh = ReadWord(h);
  bmp.InfoHeaderSize = DoubleWordAt(h, 14);
  bmp.Width = WordAt(h, 18);
  bmp.WidthHigh = ReadWord(h);
  bmp.Height = WordAt(h, 22);
  bmp.HeightHigh = ReadWord(h);
  const uint16_t bitCount = WordAt(h, 28);
  bmp.BitCount = static_cast<uint8_t>(bitCount & 0xFF);
  bmp.BitCountHigh = static_cast<uint8_t>(bitCount >> 8);
  bmp.Compression = DoubleWordAt(h, 30);
  if (bmp.BitCount == 8) bmp.PaletteOffset = static_cast<uint16_t>(WordAt(h, 14) + 14);
  return FileError == 0;
}

bool OpenWith(bool (*open)(uint16_t&, const std::string&), BmpFile& bmp,
              const std::string& name) {
  bmp = BmpFile{};  // nothing of an earlier file may survive in the record
  uint16_t handle = 0;
  if (!open(handle, name)) return false;
  bmp.Handle = handle;
  bmp.IsOpen = true;
  if (ReadHeader(bmp)) return true;
  BmpClose(bmp);
  bmp = BmpFile{};
  return false;
}

void WriteDoubleWord(uint16_t handle, uint32_t value) {
  WriteWord(handle, static_cast<uint16_t>(value & 0xFFFF));
  WriteWord(handle, static_cast<uint16_t>(value >> 16));
}

bool WriteZeros(uint16_t handle, uint32_t count) {
  static const std::array<uint8_t, MaxBlock> zeros{};
  while (count > 0) {
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count, MaxBlock));
    WriteBlock(handle, n, zeros.data());
    if (FileError != 0) return false;
    count -= n;
  }
  return true;
}

// Steps 2 to 7 of the creation; false as soon as anything was not written.
bool WriteNewHeader(BmpFile& bmp, uint32_t pixelBytes) {
  const uint16_t h = bmp.Handle;
  WriteByte(h, 'B');
  if (FileError != 0) return false;
  WriteByte(h, 'M');
  if (FileError != 0 || !WriteZeros(h, WrittenHeaderBytes - 2 + pixelBytes)) return false;
  SeekFile(h, 10);
  bool ok = FileError == 0;
  for (uint32_t value : {WrittenHeaderBytes, 40u, uint32_t{bmp.Width}, uint32_t{bmp.Height}}) {
    WriteDoubleWord(h, value);
    ok = ok && FileError == 0;
  }
  WriteWord(h, 1);
  ok = ok && FileError == 0;
  WriteWord(h, 24);
  ok = ok && FileError == 0;
  SeekFile(h, 34);
  ok = ok && FileError == 0;
  WriteDoubleWord(h, pixelBytes);
  ok = ok && FileError == 0;
  bmp.DataOffset = WrittenHeaderBytes;
  const int32_t length = FileLength(h);
  ok = ok && FileError == 0;
  SeekFile(h, 2);
  ok = ok && FileError == 0;
  WriteDoubleWord(h, static_cast<uint32_t>(length));
  return ok && FileError == 0;
}

}  // namespace

void BmpInit() { LastRowLength = 0; }

bool BmpOpen(BmpFile& bmp, const std::string& name) { return OpenWith(OpenFile, bmp, name); }

bool BmpOpenReadOnly(BmpFile& bmp, const std::string& name) {
  return OpenWith(OpenFileReadOnly, bmp, name);
}

bool BmpCreate(BmpFile& bmp, const std::string& name) {
  const BmpFile wanted = bmp;
  bmp = BmpFile{};
  bmp.Width = wanted.Width;
  bmp.Height = wanted.Height;
  bmp.BitCount = wanted.BitCount;
  const uint64_t pixelBytes = static_cast<uint64_t>(RowStride(bmp)) * bmp.Height;
  if (pixelBytes > INT32_MAX - WrittenHeaderBytes) return false;
  uint16_t handle = 0;
  // Until BmpFinish the file has no name a viewer could find: an interrupted save must not
  // leave a picture of the right size that is black below the rows written.
  if (!CreateFileWhole(handle, name) || FileError != 0) return false;
  bmp.Handle = handle;
  bmp.IsOpen = true;
  bmp.FileSize = static_cast<int32_t>(WrittenHeaderBytes + pixelBytes);
  if (WriteNewHeader(bmp, static_cast<uint32_t>(pixelBytes))) return true;
  AbandonFile(handle);
  bmp.IsOpen = false;
  bmp.DataOffset = 0;
  return false;
}

bool BmpFinish(BmpFile& bmp) {
  if (!bmp.IsOpen) return false;
  bmp.IsOpen = false;
  return CommitFile(bmp.Handle);
}

void BmpReadRow(const BmpFile& bmp, int row, void* buffer) {
  const int64_t position = RowPosition(bmp, row);
  if (!bmp.IsOpen || position < 0) return;
  LastRowLength = static_cast<int32_t>(RowLength(bmp));
  SeekFile(bmp.Handle, static_cast<int32_t>(position));
  if (FileError != 0) return;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t done = 0, total = RowLength(bmp); done < total && FileError == 0;) {
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(total - done, MaxBlock));
    ReadBlock(bmp.Handle, n, out + done);
    done += n;
  }
}

bool BmpWriteRow(const BmpFile& bmp, int row, const void* buffer) {
  const int64_t position = RowPosition(bmp, row);
  if (!bmp.IsOpen || position < 0) return false;
  LastRowLength = static_cast<int32_t>(RowLength(bmp));
  SeekFile(bmp.Handle, static_cast<int32_t>(position));
  if (FileError != 0) return false;
  const auto* in = static_cast<const uint8_t*>(buffer);
  for (uint32_t done = 0, total = RowLength(bmp); done < total;) {
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(total - done, MaxBlock));
    WriteBlock(bmp.Handle, n, in + done);
    if (FileError != 0) return false;
    done += n;
  }
  return true;
}

void BmpClose(BmpFile& bmp) {
  if (!bmp.IsOpen) return;
  CloseFile(bmp.Handle);
  bmp.IsOpen = false;
}

bool BmpNewFileBytes(uint16_t width, uint16_t height, std::vector<uint8_t>& file) {
  BmpFile shape;
  shape.Width = width;
  shape.BitCount = 24;
  const uint64_t pixelBytes = static_cast<uint64_t>(RowStride(shape)) * height;
  if (pixelBytes > INT32_MAX - WrittenHeaderBytes) return false;
  const uint32_t length = static_cast<uint32_t>(WrittenHeaderBytes + pixelBytes);
  if (file.size() == length) {
    // The same size again (the next frame of a sequence): only the header and the padding
    // need to be 0 again, the caller fills every pixel byte.
    std::fill(file.begin(), file.begin() + WrittenHeaderBytes, 0);
    const uint32_t rowLength = RowLength(shape), stride = RowStride(shape);
    for (uint32_t at = WrittenHeaderBytes + rowLength; stride != rowLength && at < length; at += stride)
      std::fill(file.begin() + at, file.begin() + at + (stride - rowLength), 0);
  } else {
    file.assign(length, 0);
  }
  auto put = [&](size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  // The fields WriteNewHeader sets, at their places; every other byte stays 0.
  file[0] = 'B';
  file[1] = 'M';
  put(2, length, 4);
  put(10, WrittenHeaderBytes, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, static_cast<uint32_t>(pixelBytes), 4);
  return true;
}

size_t BmpFileRowOffset(uint16_t width, uint16_t height, int row) {
  BmpFile shape;
  shape.Width = width;
  shape.Height = height;
  shape.BitCount = 24;
  shape.DataOffset = WrittenHeaderBytes;
  return static_cast<size_t>(RowPosition(shape, row));
}
