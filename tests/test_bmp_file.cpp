// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/bmp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/files_fixture.h"

namespace {

using namespace files_test;

// Checks BMP files written and read through a BmpFile record against the bytes that lie on the
// host. Dos and Host name the same file for the unit and for direct access, and PatternByte
// supplies the pixel bytes by column, row and channel. Writing goes through BmpCreate, BmpWriteRow
// and BmpFinish, reading through an open call, BmpReadRow and BmpClose. The unit counts rows from
// 1 at the top, while the file holds the bottom row first.
class BmpFileTest : public DriveD {};

// The 3 * width pixel bytes of a row without its padding. The row counts from 0 here, so the
// unit's row r is compared with row r - 1.
Bytes RowPattern(int width, int row) {
  Bytes b(3 * static_cast<size_t>(width));
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 3; ++c) b[3 * x + c] = PatternByte(x, row, c);
  return b;
}

// Writes a 24-bit picture through the unit, row r from PatternByte's row r - 1.
bool WritePicture(const std::string& name, uint16_t width, uint16_t height) {
  BmpFile bmp;
  // BmpCreate takes the picture's size and depth from the record, so they are set before the call.
  bmp.Width = width;
  bmp.Height = height;
  bmp.BitCount = 24;
  if (!BmpCreate(bmp, name)) return false;
  bool ok = true;
  // The call stands before "&& ok", so the remaining rows are still written after one has failed;
  // BmpFinish below runs after a failure for the same reason.
  for (int r = 1; r <= height; ++r) ok = BmpWriteRow(bmp, r, RowPattern(width, r - 1).data()) && ok;
  return BmpFinish(bmp) && ok;
}

TEST_F(BmpFileTest, WritesTheFiftyFourByteHeaderExactly) {
  ASSERT_TRUE(WritePicture(Dos("FIVE.BMP"), 5, 3));
  const Bytes file = ReadHostFile(Host("FIVE.BMP"));
  // Numbers are little-endian. A row of 5 pixels takes 15 bytes, padded to 16, so the pixel size
  // at offset 34 is 3 * 16 = 48 and the file size at offset 2 is 54 + 48 = 102.
  const Bytes header = {'B', 'M', 102, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                        5,   0,   0,   0, 3, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 48, 0,
                        0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0};
  ASSERT_EQ(file.size(), 102u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
}

// Width 5 has 15 pixel bytes per row and one byte of padding; the top row is stored last.
TEST_F(BmpFileTest, RowsFromTheTopLandBottomUpWithZeroPadding) {
  ASSERT_TRUE(WritePicture(Dos("FIVE.BMP"), 5, 3));
  const Bytes file = ReadHostFile(Host("FIVE.BMP"));
  ASSERT_EQ(file.size(), 102u);
  for (int r = 1; r <= 3; ++r) {
    // Row 1 starts at 54 + 16 * 2 = 86 and row 3 at 54, right after the header.
    const size_t start = 54 + 16 * (3 - r);
    EXPECT_EQ(Bytes(file.begin() + start, file.begin() + start + 15), RowPattern(5, r - 1)) << r;
    EXPECT_EQ(file[start + 15], 0) << "padding of row " << r;
  }
}

TEST_F(BmpFileTest, HeaderSizesFollowTheStride) {
  struct Case {
    uint16_t width, height;
    uint32_t fileSize, pixelBytes;
  };
  // Rows are padded to a multiple of 4 bytes: a single pixel takes 3 bytes, padded to 4, giving 54
  // + 4 = 58, while 320 pixels take 960 bytes and need no padding.
  for (const Case& c : {Case{320, 240, 230454, 230400}, Case{5, 3, 102, 48}, Case{1, 1, 58, 4},
                        Case{640, 480, 921654, 921600}}) {
    ASSERT_TRUE(WritePicture(Dos("SIZE.BMP"), c.width, c.height));
    const Bytes file = ReadHostFile(Host("SIZE.BMP"));
    ASSERT_EQ(file.size(), c.fileSize) << c.width;
    EXPECT_EQ(GetLe(file, 2, 4), c.fileSize) << c.width;
    EXPECT_EQ(GetLe(file, 34, 4), c.pixelBytes) << c.width;
  }
}

// The file built whole in memory, in a new buffer or one used before, is byte for byte the one
// BmpCreate and BmpWriteRow make.
TEST_F(BmpFileTest, AFileBuiltInMemoryEqualsTheOneWrittenRowByRow) {
  // The widths cover rows with and without padding: 642 pixels take 1926 bytes, padded to 1928,
  // while 320 need none.
  for (const auto& [width, height] : {std::pair<uint16_t, uint16_t>{5, 3}, {1, 1}, {320, 240}, {642, 7}}) {
    ASSERT_TRUE(WritePicture(Dos("ROWS.BMP"), width, height));
    Bytes built;
    ASSERT_TRUE(BmpNewFileBytes(width, height, built));
    // Used again, as for the next frame: nothing of the last file's header or padding stays.
    std::fill(built.begin(), built.end(), uint8_t{0xEE});
    ASSERT_TRUE(BmpNewFileBytes(width, height, built));
    for (int r = 1; r <= height; ++r) {
      const Bytes row = RowPattern(width, r - 1);
      // Just the pixel bytes are copied in, so the header and the padding compared below are those
      // BmpNewFileBytes made.
      std::copy(row.begin(), row.end(), built.begin() + static_cast<std::ptrdiff_t>(BmpFileRowOffset(width, height, r)));
    }
    EXPECT_EQ(built, ReadHostFile(Host("ROWS.BMP"))) << width << " x " << height;
  }
  Bytes tooLarge;
  // At 196608 bytes a row this would be about 12.9 GB, more than the 32-bit size fields of the
  // header can hold.
  EXPECT_FALSE(BmpNewFileBytes(65535, 65535, tooLarge));
}

TEST_F(BmpFileTest, TopRowOfAWideFileLiesAtTheEnd) {
  BmpFile bmp;
  bmp.Width = 640;
  bmp.Height = 480;
  bmp.BitCount = 24;
  ASSERT_TRUE(BmpCreate(bmp, Dos("WIDE.BMP")));
  const Bytes top(1920, 0xAB), bottom(1920, 0xCD);
  // Rows 1 and 480 alone are written; the rows between are expected to read as zero.
  EXPECT_TRUE(BmpWriteRow(bmp, 1, top.data()));
  EXPECT_TRUE(BmpWriteRow(bmp, 480, bottom.data()));
  EXPECT_TRUE(BmpFinish(bmp));
  const Bytes file = ReadHostFile(Host("WIDE.BMP"));
  ASSERT_EQ(file.size(), 921654u);
  // The top row starts at 54 + 479 * 1920 = 919734, so the byte before it is the end of row 2,
  // which was not written.
  EXPECT_EQ(file[919734], 0xAB);
  EXPECT_EQ(file[919733], 0);
  EXPECT_EQ(file.back(), 0xAB);
  EXPECT_EQ(file[54], 0xCD);
  EXPECT_EQ(file[54 + 1920], 0);
}

TEST_F(BmpFileTest, OpensAndReadsRowsSkippingPadding) {
  WriteHostFile(Host("IN.BMP"), MakeBmp({.width = 5, .height = 3}));
  BmpFile bmp;
  ASSERT_TRUE(BmpOpenReadOnly(bmp, Dos("IN.BMP")));
  EXPECT_TRUE(bmp.IsOpen);
  EXPECT_EQ(bmp.Width, 5);
  EXPECT_EQ(bmp.Height, 3);
  EXPECT_EQ(bmp.BitCount, 24);
  EXPECT_EQ(bmp.DataOffset, 54);
  EXPECT_EQ(bmp.InfoHeaderSize, 40u);
  EXPECT_EQ(bmp.FileSize, 102);
  for (int r = 1; r <= 3; ++r) {
    // The buffer has room for the 15 pixel bytes but not for the padding byte, and its filling
    // shows any byte the read leaves out.
    Bytes row(15, 0xEE);
    BmpReadRow(bmp, r, row.data());
    EXPECT_EQ(row, RowPattern(5, r - 1)) << r;
  }
  BmpClose(bmp);
  EXPECT_FALSE(bmp.IsOpen);
}

TEST_F(BmpFileTest, ReportsTheFieldsTheLoaderJudges) {
  struct Case {
    const char* what;
    BmpLayout layout;
    uint16_t width, widthHigh, height, heightHigh;
    uint8_t bitCount, bitCountHigh;
    uint32_t infoSize, compression;
    uint16_t paletteOffset;
  };
  // 32-bit sizes are split into words: 65856 = 65536 + 320 gives 320 and 1, and -240 gives 65296
  // and 0xFFFF. The bit count is split into bytes, so 280 = 256 + 24 gives 24 and 1. The palette
  // offset 54 = 14 + 40 is expected just for the 8 bit case.
  const Case cases[] = {
      {"8 bit", {.width = 8, .height = 2, .bitCount = 8}, 8, 0, 2, 0, 8, 0, 40, 0, 54},
      {"v5 header", {.width = 4, .height = 2, .infoSize = 124}, 4, 0, 2, 0, 24, 0, 124, 0, 0},
      {"65856 wide", {.width = 65856, .height = 1}, 320, 1, 1, 0, 24, 0, 40, 0, 0},
      {"top-down", {.width = 4, .height = -240}, 4, 0, 65296, 0xFFFF, 24, 0, 40, 0, 0},
      {"run-length", {.width = 4, .height = 2, .compression = 1}, 4, 0, 2, 0, 24, 0, 40, 1, 0},
      {"bit count 280", {.width = 4, .height = 2, .bitCount = 280}, 4, 0, 2, 0, 24, 1, 40, 0, 0},
  };
  for (const Case& c : cases) {
    Bytes file = MakeBmp(c.layout);
    if (c.layout.width > 4000) file.resize(64);  // only the header matters here
    WriteHostFile(Host("F.BMP"), file);
    BmpFile bmp;
    // Opening succeeds for each of these layouts; the record reports the odd values and leaves the
    // judgement to its user.
    ASSERT_TRUE(BmpOpenReadOnly(bmp, Dos("F.BMP"))) << c.what;
    EXPECT_EQ(bmp.Width, c.width) << c.what;
    EXPECT_EQ(bmp.WidthHigh, c.widthHigh) << c.what;
    EXPECT_EQ(bmp.Height, c.height) << c.what;
    EXPECT_EQ(bmp.HeightHigh, c.heightHigh) << c.what;
    EXPECT_EQ(bmp.BitCount, c.bitCount) << c.what;
    EXPECT_EQ(bmp.BitCountHigh, c.bitCountHigh) << c.what;
    EXPECT_EQ(bmp.InfoHeaderSize, c.infoSize) << c.what;
    EXPECT_EQ(bmp.Compression, c.compression) << c.what;
    EXPECT_EQ(bmp.PaletteOffset, c.paletteOffset) << c.what;
    // The size follows the real length of the file, so the shortened 65856 wide case gives 64.
    EXPECT_EQ(bmp.FileSize, static_cast<int32_t>(file.size())) << c.what;
    BmpClose(bmp);
  }
}

// A failed open must not leave anything of the file opened before in the record.
TEST_F(BmpFileTest, RefusesFilesThatAreNotBitmapsAndKeepsNothingOfEarlierFiles) {
  // The refused files cover a wrong first signature byte, a header cut at 33 of its 54 bytes, an
  // empty file and a missing one.
  Bytes notBm = MakeBmp({});
  notBm[0] = 'P';
  Bytes shortFile = MakeBmp({});
  shortFile.resize(33);
  WriteHostFile(Host("GOOD.BMP"), MakeBmp({.width = 12, .height = 6}));
  WriteHostFile(Host("NOTBM.BMP"), notBm);
  WriteHostFile(Host("SHORT.BMP"), shortFile);
  WriteHostFile(Host("EMPTY.BMP"), {});
  for (const char* name : {"NOTBM.BMP", "SHORT.BMP", "EMPTY.BMP", "MISSING.BMP"}) {
    BmpFile bmp;
    // This fills the record with 12 x 6 at 24 bits, so the zeros checked below show that the
    // failed open cleared it.
    ASSERT_TRUE(BmpOpenReadOnly(bmp, Dos("GOOD.BMP")));
    BmpClose(bmp);
    EXPECT_FALSE(BmpOpenReadOnly(bmp, Dos(name))) << name;
    EXPECT_FALSE(bmp.IsOpen) << name;
    EXPECT_EQ(bmp.Width, 0) << name;
    EXPECT_EQ(bmp.Height, 0) << name;
    EXPECT_EQ(bmp.BitCount, 0) << name;
  }
}

// A refused file is closed again: its handle is free for the next open.
TEST_F(BmpFileTest, RefusedFileLeavesNoHandleOpen) {
  Bytes notBm = MakeBmp({});
  // Here the second signature byte is wrong, where the test above spoils the first.
  notBm[1] = 'X';
  WriteHostFile(Host("NOTBM.BMP"), notBm);
  WriteHostFile(Host("GOOD.BMP"), MakeBmp({}));
  BmpFile probe;
  ASSERT_TRUE(BmpOpenReadOnly(probe, Dos("GOOD.BMP")));
  const uint16_t firstFree = probe.Handle;
  BmpClose(probe);
  // If a refused open kept its handle, the number noted above would be taken after the first round
  // and the last open would get another.
  for (int i = 0; i < 40; ++i) {
    BmpFile bmp;
    EXPECT_FALSE(BmpOpenReadOnly(bmp, Dos("NOTBM.BMP")));
  }
  ASSERT_TRUE(BmpOpenReadOnly(probe, Dos("GOOD.BMP")));
  EXPECT_EQ(probe.Handle, firstFree);
  BmpClose(probe);
}

// Closing a record twice must not close a handle that another file got in between.
TEST_F(BmpFileTest, ClosingTwiceLeavesAReusedHandleAlone) {
  WriteHostFile(Host("A.BMP"), MakeBmp({.width = 4, .height = 2}));
  WriteHostFile(Host("B.BMP"), MakeBmp({.width = 4, .height = 2}));
  BmpFile a, b;
  ASSERT_TRUE(BmpOpenReadOnly(a, Dos("A.BMP")));
  BmpClose(a);
  ASSERT_TRUE(BmpOpenReadOnly(b, Dos("B.BMP")));
  // The file of b may now have the number that a had, so a close going by a stale number would
  // shut it and the read below would fail.
  BmpClose(a);
  Bytes row(12, 0);
  BmpReadRow(b, 1, row.data());
  EXPECT_EQ(row, RowPattern(4, 0));
  BmpClose(b);
}

TEST_F(BmpFileTest, RowTransfersOutsideThePictureDoNothing) {
  WriteHostFile(Host("IN.BMP"), MakeBmp({.width = 4, .height = 2}));
  BmpFile bmp;
  // BmpOpen is used here rather than BmpOpenReadOnly, so that a refused write is due to the row
  // number and not to the kind of handle.
  ASSERT_TRUE(BmpOpen(bmp, Dos("IN.BMP")));
  Bytes row(12, 0x55);
  // The picture has rows 1 and 2, so these lie just below, just above and on the negative side.
  // The buffer and the file must both stay as they were.
  for (int r : {0, 3, -1}) {
    BmpReadRow(bmp, r, row.data());
    EXPECT_EQ(row, Bytes(12, 0x55)) << r;
    EXPECT_FALSE(BmpWriteRow(bmp, r, row.data())) << r;
  }
  BmpClose(bmp);
  EXPECT_EQ(ReadHostFile(Host("IN.BMP")), MakeBmp({.width = 4, .height = 2}));
}

TEST_F(BmpFileTest, RowNotWrittenWholeIsReported) {
  WriteHostFile(Host("IN.BMP"), MakeBmp({.width = 4, .height = 2}));
  BmpFile bmp;
  ASSERT_TRUE(BmpOpenReadOnly(bmp, Dos("IN.BMP")));
  const Bytes row(12, 1);
  EXPECT_FALSE(BmpWriteRow(bmp, 1, row.data()));  // a handle only for reading
  BmpClose(bmp);
}

TEST_F(BmpFileTest, FullDiskFailsTheCreationAndLeavesNoFile) {
  BmpFile bmp;
  bmp.Width = 320;
  bmp.Height = 240;
  bmp.BitCount = 24;
  {
    // The whole file would take 230454 bytes. Creation itself must fail, before any row is
    // written, so the full length has to be claimed there and not as the rows arrive.
    FileSizeLimit limit(100000);
    EXPECT_FALSE(BmpCreate(bmp, Dos("FULL.BMP")));
  }
  EXPECT_FALSE(bmp.IsOpen);
  EXPECT_FALSE(fs::exists(Host("FULL.BMP")));
}

TEST_F(BmpFileTest, CreationFailsInAFolderThatDoesNotExist) {
  BmpFile bmp;
  bmp.Width = 4;
  bmp.Height = 4;
  bmp.BitCount = 24;
  EXPECT_FALSE(BmpCreate(bmp, Dos("NOWHERE\\X.BMP")));
  EXPECT_FALSE(bmp.IsOpen);
}

}  // namespace
