// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/image_pair.h"

#include <gtest/gtest.h>

#include "files/image_admission.h"
#include "platform/dos/drives.h"
#include "platform/host/headless_test.h"
#include "platform/screen/screen_state.h"
#include "platform/screen/vga_screen.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "tests/files_fixture.h"

namespace {

using namespace files_test;

// Tests how a pair of start and end bitmaps is chosen, judged, stored and shown. The cases climb
// in layers: folder and backdrop helpers, then JudgeImage on header records made in memory, then
// OpenAndLoadImage and LoadImagePair on real files, and last the whole program driven by a script
// and checked through its screenshots. The lower layers share the global App, so a case sets the
// fields it depends on before it calls anything. An admitted file stays open, and the case that
// loaded it closes it.
TEST(TakeFolder, KeepsTheFolderWithoutDriveAndClosingBackslash) {
  struct Case {
    const char* chosen;
    const char* startDir;
  };
  const Case cases[] = {
      {"D:\\PICS\\TIERE\\A.BMP", "\\PICS\\TIERE"},
      {"D:\\FOTO\\ALT\\HAUS.BMP", "\\FOTO\\ALT"},
      {"D:\\HAUS.BMP", ""},
      {"\\X\\Y.BMP", "\\X"},
      {"HAUS.BMP", ""},
      {"A", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The marker makes a call that leaves startDir alone fail, even in the cases that expect an
    // empty folder.
    App.startDir = "unchanged";
    TakeFolder(c.chosen);
    EXPECT_EQ(App.startDir, c.startDir) << c.chosen;
  }
}

TEST(SelectionBackdrop, RingsOfBlueAndGreen) {
  DrawSelectionBackdrop();
  const ScreenState& s = Screen();
  // The screen is one run of bytes, 320 to a row, so (319, 199) is byte 63999.
  auto at = [&](int x, int y) { return s.vga[320 * y + x]; };
  EXPECT_EQ(at(0, 0), 32);
  EXPECT_EQ(at(0, 199), 32);
  EXPECT_EQ(at(319, 0), 32);
  // The expected values fit 32 + round(sqrt(x * y)) mod 64. Here 319 * 199 = 63481, the root
  // rounds to 252, 252 mod 64 is 60, and 32 + 60 = 92. On the top and left edges the product is 0,
  // which gives 32, and (10, 10) gives 32 + 10 = 42.
  EXPECT_EQ(at(319, 199), 92);  // round(sqrt(63481)) = 252
  EXPECT_EQ(at(10, 10), 42);
  EXPECT_EQ(at(8, 8), 40);
  using Dac = std::array<uint8_t, 3>;
  // Entries 32 to 95 run from blue to green and back. The two middle entries are equal, and so are
  // the two ends, so the rings show no seam where the index wraps from 95 to 32.
  EXPECT_EQ(s.palette[32], (Dac{0, 0, 63}));
  EXPECT_EQ(s.palette[63], (Dac{0, 62, 32}));
  EXPECT_EQ(s.palette[64], (Dac{0, 62, 32}));
  EXPECT_EQ(s.palette[95], (Dac{0, 0, 63}));
}

// Makes a header record that is consistent in itself, so that a case spoils one thing at a time.
// Rows are padded to 4 bytes: 320 x 240 gives 960 * 240 + 54 = 230454. The size counts 3 bytes a
// pixel whatever bitCount says, so an 8 or 32 bit record differs from a good one in that field
// alone.
BmpFile Record(uint16_t width, uint16_t height, uint8_t bitCount = 24) {
  BmpFile b;
  b.Width = width;
  b.Height = height;
  b.BitCount = bitCount;
  b.DataOffset = 54;
  b.InfoHeaderSize = 40;
  b.FileSize = 54 + static_cast<int32_t>(((width * 3 + 3) & ~3) * height);
  return b;
}

TEST(ImageAdmission, Rules) {
  struct Case {
    const char* what;
    int n;
    BmpFile bmp;
    ImageRefusal expected;
  };
  // The record comes in by value, so a change touches only the copy that is returned.
  auto with = [](BmpFile b, auto change) {
    change(b);
    return b;
  };
  // Some cases pin the order of the checks: 642 is both too wide and no multiple of 4, and the
  // multiple is reported. The High fields carry the upper half of a value: 65536 + 320 = 65856
  // columns, 24 + 256 = 280 bits, and 0xFFFF over 65296 is -240 rows. Pixels can start no earlier
  // than 14 bytes plus the info header, so 108 needs offset 122, while 124 would need 138 and
  // overlaps pixels at 54. FileSize moves along with the header in the cases meant to pass.
  const Case cases[] = {
      {"sample size", 1, Record(320, 240), ImageRefusal::None},
      {"same size as image 1", 2, Record(320, 240), ImageRefusal::None},
      {"one row more than image 1", 2, Record(320, 241), ImageRefusal::SizeDiffers},
      {"four columns less", 2, Record(316, 240), ImageRefusal::SizeDiffers},
      {"8 bit", 1, Record(320, 240, 8), ImageRefusal::NotTrueColor},
      {"32 bit", 1, Record(320, 240, 32), ImageRefusal::NotTrueColor},
      {"width 642", 1, Record(642, 240), ImageRefusal::WidthNotMultipleOf4},
      {"width 644", 1, Record(644, 240), ImageRefusal::TooWide},
      {"full screen", 1, Record(640, 480), ImageRefusal::None},
      {"taller than the screen", 1, Record(320, 481), ImageRefusal::TooTall},
      {"width 0", 1, Record(0, 240), ImageRefusal::Malformed},
      {"height 0", 1, Record(320, 0), ImageRefusal::Malformed},
      {"claims 65856 columns", 1, with(Record(320, 240), [](BmpFile& b) { b.WidthHigh = 1; }),
       ImageRefusal::Malformed},
      {"top-down", 1, with(Record(320, 65296), [](BmpFile& b) { b.HeightHigh = 0xFFFF; }),
       ImageRefusal::Malformed},
      {"data offset above 64K", 1, with(Record(320, 240), [](BmpFile& b) { b.DataOffsetHigh = 1; }),
       ImageRefusal::Malformed},
      {"bit count 280", 1, with(Record(320, 240), [](BmpFile& b) { b.BitCountHigh = 1; }),
       ImageRefusal::Malformed},
      {"OS/2 header", 1, with(Record(320, 240), [](BmpFile& b) { b.InfoHeaderSize = 12; }),
       ImageRefusal::Malformed},
      {"v4 header", 1,
       with(Record(320, 240), [](BmpFile& b) { b.InfoHeaderSize = 108, b.DataOffset = 122, b.FileSize += 68; }),
       ImageRefusal::None},
      {"OS/2 2.x header", 1,
       with(Record(320, 240), [](BmpFile& b) { b.InfoHeaderSize = 64, b.DataOffset = 78, b.FileSize += 24; }),
       ImageRefusal::None},
      {"OS/2 2.x header, compressed", 1,
       with(Record(320, 240), [](BmpFile& b) { b.InfoHeaderSize = 64, b.DataOffset = 78, b.FileSize += 24, b.Compression = 1; }),
       ImageRefusal::Malformed},
      // pixels stand where a longer header has its compression field
      {"short OS/2 2.x header", 1,
       with(Record(320, 240), [](BmpFile& b) { b.InfoHeaderSize = 16, b.DataOffset = 30, b.FileSize -= 24, b.Compression = 0x7F3A1B; }),
       ImageRefusal::None},
      {"short OS/2 2.x header, one byte short", 1,
       with(Record(320, 240), [](BmpFile& b) { b.InfoHeaderSize = 16, b.DataOffset = 30, b.FileSize -= 25; }),
       ImageRefusal::Malformed},
      {"v5 header over the pixels", 1, with(Record(320, 240), [](BmpFile& b) { b.InfoHeaderSize = 124; }),
       ImageRefusal::Malformed},
      {"compressed", 1, with(Record(320, 240), [](BmpFile& b) { b.Compression = 1; }),
       ImageRefusal::Malformed},
      {"pixels inside the header", 1, with(Record(320, 240), [](BmpFile& b) { b.DataOffset = 40; }),
       ImageRefusal::Malformed},
      {"one byte short", 1, with(Record(320, 240), [](BmpFile& b) { b.FileSize -= 1; }),
       ImageRefusal::Malformed},
      {"longer than needed", 1, with(Record(320, 240), [](BmpFile& b) { b.FileSize += 1000; }),
       ImageRefusal::None},
  };
  for (const Case& c : cases) {
    // A fresh state keeps one case from leaking into the next. The store is made large so that
    // room never decides, and image 1 is what a candidate with n = 2 is measured against. A
    // candidate with n = 1 is not: 640 x 480 passes although slot 1 holds 320 x 240.
    App = AppState{};
    App.xmsKb = 16384;
    App.images[1].bmp = Record(320, 240);
    EXPECT_EQ(JudgeImage(c.n, c.bmp), c.expected) << c.what;
  }
}

TEST(ImageAdmission, FrameStoreRoom) {
  App = AppState{};
  App.screenHeight = 600;
  // A 640 x 480 picture takes 921600 bytes, or 900 KB, and 5400 KB is six of them. An exact fit is
  // still refused, and one KB more is admitted.
  for (int32_t kb : {5400, 5401}) {
    App.xmsKb = kb;
    EXPECT_EQ(JudgeImage(1, Record(640, 480)) == ImageRefusal::None, kb == 5401) << kb;
  }
  // With no store at all even a picture of 48 bytes is refused.
  App.xmsKb = 0;
  EXPECT_EQ(JudgeImage(1, Record(4, 4)), ImageRefusal::TooLargeForStore);
}

TEST(ImageAdmission, EveryRefusalHasWords) {
  // The values are walked as numbers up to SizeDiffers, so a new refusal is covered only if its
  // number is not above that one.
  for (int r = 0; r <= static_cast<int>(ImageRefusal::SizeDiffers); ++r)
    EXPECT_STRNE(ImageRefusalText(static_cast<ImageRefusal>(r)), "") << r;
}

// Adds a frame store to the drive D fixture, for cases that load real files and read back the
// stored pixels.
class LoadImageFiles : public DriveD {
 protected:
  // The base sets up first. 16384 KB is ample for the small pictures here, so a refusal comes from
  // the file itself and not from lack of room.
  void SetUp() override {
    DriveD::SetUp();
    EnsureFrameStore();
    App.xmsKb = 16384;
  }
  // The stored rows of image n against the pattern of the file.
  void ExpectStored(int n, int w, int h) {
    // Stored rows lie end to end, 3 * w bytes each, and image 2 follows image 1 directly. For 12 x
    // 5, row 1 of image 2 starts at 180 + 36 = 216. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    Bytes row(3 * w);
    for (int r = 0; r < h; ++r) {
      ASSERT_TRUE(XmsRead(3 * w, (n - 1) * 3 * w * h + r * 3 * w, row.data()));
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(row[3 * x + c], PatternByte(x, r, c)) << n << " " << x << "," << r;
    }
  }
};

TEST_F(LoadImageFiles, AdmittedPairGoesIntoTheStoreAndStaysOpen) {
  WriteHostFile(Host("START.BMP"), MakeBmp({.width = 12, .height = 5}));
  WriteHostFile(Host("END.BMP"), MakeBmp({.width = 12, .height = 5}));
  // The end image is made read-only, so loading it has to do without write access.
  fs::permissions(Host("END.BMP"), fs::perms::owner_read | fs::perms::group_read);
  ASSERT_EQ(OpenAndLoadImage(1, Dos("START.BMP")), ImageRefusal::None);
  ASSERT_EQ(OpenAndLoadImage(2, Dos("END.BMP")), ImageRefusal::None);
  EXPECT_TRUE(App.images[1].bmp.IsOpen);
  EXPECT_TRUE(App.images[2].bmp.IsOpen);
  EXPECT_EQ(App.imageWidth, 12);
  EXPECT_EQ(App.imageHeight, 5);
  // The frames begin behind both pictures: 2 * 3 * 12 * 5 = 360 bytes.
  EXPECT_EQ(App.frameBase, 6 * 12 * 5);
  ExpectStored(1, 12, 5);
  ExpectStored(2, 12, 5);
  // Loading leaves both files open on purpose, so the test has to close them.
  BmpClose(App.images[1].bmp);
  BmpClose(App.images[2].bmp);
}

TEST_F(LoadImageFiles, RefusedFilesAreClosedAndNamed) {
  Bytes truncated = MakeBmp({.width = 12, .height = 5});
  // One byte less than the header asks for: 54 + 36 * 5 = 234, and the file has 233.
  truncated.resize(truncated.size() - 1);
  Bytes notBm = MakeBmp({});
  notBm[0] = 'b';
  WriteHostFile(Host("SHORT.BMP"), truncated);
  WriteHostFile(Host("NOTBM.BMP"), notBm);
  WriteHostFile(Host("EIGHT.BMP"), MakeBmp({.width = 12, .height = 5, .bitCount = 8}));
  WriteHostFile(Host("DOWN.BMP"), MakeBmp({.width = 12, .height = -5}));
  WriteHostFile(Host("EMPTY.BMP"), {});
  Bytes headerCut = MakeBmp({.width = 12, .height = 5});
  // Cut inside the 54 bytes of headers, after a valid BM mark. This counts as no bitmap, not as a
  // malformed one.
  headerCut.resize(30);
  WriteHostFile(Host("CUT.BMP"), headerCut);
  // The OS/2 layout: 16-bit width, height, planes and bit count from offset 18, pixels at 26.
  Bytes os2(26 + 36 * 5, 0);
  os2[0] = 'B';
  os2[1] = 'M';
  // PutLe takes offset, value and width in bytes. Pixels start at 26, which is the 14-byte file
  // header plus the 12-byte info header written next.
  PutLe(os2, 10, 26, 4);
  PutLe(os2, 14, 12, 4);
  PutLe(os2, 18, 12, 2);
  PutLe(os2, 20, 5, 2);
  PutLe(os2, 22, 1, 2);
  PutLe(os2, 24, 24, 2);
  WriteHostFile(Host("OS2.BMP"), os2);
  fs::create_directory(Host("DIR.BMP"));
  struct Case {
    const char* name;
    ImageRefusal expected;
  };
  // NONE.BMP is never written, so it stands for a missing file. DIR.BMP is a folder.
  for (const Case& c : {Case{"SHORT.BMP", ImageRefusal::Malformed}, Case{"NOTBM.BMP", ImageRefusal::NotBitmap},
                        Case{"EIGHT.BMP", ImageRefusal::NotTrueColor}, Case{"DOWN.BMP", ImageRefusal::Malformed},
                        Case{"NONE.BMP", ImageRefusal::CannotOpen}, Case{"EMPTY.BMP", ImageRefusal::NotBitmap},
                        Case{"CUT.BMP", ImageRefusal::NotBitmap}, Case{"OS2.BMP", ImageRefusal::Malformed},
                        Case{"DIR.BMP", ImageRefusal::CannotOpen}}) {
    EXPECT_EQ(OpenAndLoadImage(1, Dos(c.name)), c.expected) << c.name;
    // All cases use slot 1 in turn, so each refusal must close its file and leave the picture size
    // unset.
    EXPECT_FALSE(App.images[1].bmp.IsOpen) << c.name;
    EXPECT_EQ(App.imageWidth, 0) << c.name;
  }
  // A device that never ends, and a folder: refused by the open, never read.
  EXPECT_EQ(OpenAndLoadImage(1, DosPathFromHost("/dev/zero")), ImageRefusal::CannotOpen);
  EXPECT_EQ(OpenAndLoadImage(1, "D:\\"), ImageRefusal::CannotOpen);
}

// OS/2 2.x bitmaps keep width, height and bit count where the Windows header has them.
TEST_F(LoadImageFiles, Os2BitmapsWithTheLongerHeadersAreAdmitted) {
  // The 16-byte header ends right after the bit count and has no compression field, so both
  // lengths are tried.
  for (uint32_t infoSize : {64u, 16u}) {
    WriteHostFile(Host("OS2.BMP"), MakeBmp({.width = 12, .height = 5, .infoSize = infoSize}));
    ASSERT_EQ(OpenAndLoadImage(1, Dos("OS2.BMP")), ImageRefusal::None) << infoSize;
    ExpectStored(1, 12, 5);
    // The next round writes the same file again, so it is closed first.
    BmpClose(App.images[1].bmp);
  }
}

// A refused start image brings back the earlier one, name and size, with its file closed; the
// end image's slot is not touched.
TEST_F(LoadImageFiles, RefusedStartImageBringsBackTheEarlierOneClosed) {
  WriteHostFile(Host("A.BMP"), MakeBmp({.width = 12, .height = 5}));
  WriteHostFile(Host("B.BMP"), MakeBmp({.width = 12, .height = 5}));
  WriteHostFile(Host("EIGHT.BMP"), MakeBmp({.width = 16, .height = 6, .bitCount = 8}));
  // Drive 4 is D:, counted from A: as 1. The script below picks by bare name, so the current
  // folder has to be the one with the files.
  ASSERT_TRUE(SelectDrive(4));
  ASSERT_TRUE(ChangeDirectory("\\"));
  ASSERT_EQ(OpenAndLoadImage(1, Dos("A.BMP")), ImageRefusal::None);
  ASSERT_EQ(OpenAndLoadImage(2, Dos("B.BMP")), ImageRefusal::None);
  // OpenAndLoadImage is called directly here, so the test fills in the names that LoadImagePair
  // has to bring back.
  App.images[1].fileName = Dos("A.BMP");
  App.images[2].fileName = Dos("B.BMP");
  App.projectModified = false;
  // Set to the opposite of what is expected afterwards: even a refused load gives up the computed
  // frames.
  App.framesComputed = true;
  // One file is picked and refused, and Enter answers the message. No second pick is scripted,
  // because a refused start image ends the command.
  HostStartHeadlessForTest(PickFile("eight.bmp") + "key Enter\n", folder.string());
  LoadImagePair();
  EXPECT_EQ(App.images[1].fileName, Dos("A.BMP"));
  EXPECT_FALSE(App.images[1].bmp.IsOpen);
  // The refused file is 16 x 6, so 12 x 5 can only be the earlier picture's size, not a leftover
  // of the attempt.
  EXPECT_EQ(App.images[1].bmp.Width, 12);
  EXPECT_EQ(App.images[1].bmp.Height, 5);
  EXPECT_EQ(App.images[2].fileName, Dos("B.BMP"));
  EXPECT_TRUE(App.images[2].bmp.IsOpen);
  EXPECT_FALSE(App.projectModified);
  EXPECT_FALSE(App.framesComputed);
  EXPECT_TRUE(App.redrawRequested);
  EXPECT_TRUE(App.videoModeNeeded);
  BmpClose(App.images[1].bmp);  // a closed record closes nothing
  BmpClose(App.images[2].bmp);
}

// The start image is admitted and replaces the old one before the end image fails, 6 rows against
// 5. There is then no earlier pair to return to, so both slots end empty.
TEST_F(LoadImageFiles, PairOfDifferentSizesEmptiesBothSlots) {
  WriteHostFile(Host("A.BMP"), MakeBmp({.width = 12, .height = 5}));
  WriteHostFile(Host("TALL.BMP"), MakeBmp({.width = 12, .height = 6}));
  ASSERT_TRUE(SelectDrive(4));
  ASSERT_TRUE(ChangeDirectory("\\"));
  HostStartHeadlessForTest(PickFile("a.bmp") + PickFile("tall.bmp") + "key Enter\n", folder.string());
  LoadImagePair();
  EXPECT_TRUE(App.images[1].fileName.empty());
  EXPECT_TRUE(App.images[2].fileName.empty());
  EXPECT_FALSE(App.images[2].bmp.IsOpen);
  EXPECT_FALSE(App.projectModified);
  EXPECT_EQ(App.startDir, "");
  BmpClose(App.images[1].bmp);
}

// ---- The real program ------------------------------------------------------------------

using Rgb3 = std::array<uint8_t, 3>;

// Turns the pixel into an array, which can be compared directly with what Picture::At gives.
Rgb3 PngAt(const PngImage& png, int x, int y) {
  const Rgb p = png.At(x, y);
  return {p.r, p.g, p.b};
}

// True when the work screen shows the picture as image n (1 left, 2 from the middle on).
bool ShowsImage(const PngImage& screen, const Picture& picture, int n) {
  // On a 640 pixel wide screen image 2 starts at x = 320. Both pictures have their top row at y =
  // 29.
  const int left = n == 1 ? 0 : screen.width / 2;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (PngAt(screen, left + x, 29 + y) != picture.At(x, y)) return false;
  return true;
}

// The five lines of the refusal in light red, one in each 10-pixel band from y = 10, none below.
bool ShowsTheFiveLines(const PngImage& vga) {
  // Counts the light red pixels in rows y0 up to but not including y1, over the full width.
  auto redIn = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < vga.width; ++x) {
        const Rgb p = vga.At(x, y);
        n += p.r > 200 && p.g < 120 && p.b < 120;
      }
    return n;
  };
  for (int line = 0; line < 5; ++line)
    if (redIn(10 + 10 * line, 18 + 10 * line) == 0) return false;
  return redIn(60, vga.height) == 0 && redIn(0, 10) == 0;
}

// Runs the real program by script in a fresh folder, which also receives its screenshots, and
// removes the folder afterwards.
class ImageScreens : public ::testing::Test {
 protected:
  void SetUp() override { folder = NewTempFolder(); }
  void TearDown() override { fs::remove_all(folder); }
  // With mapDriveD the temporary folder becomes the program's drive D, so scripts can name files
  // as d:\a.bmp. Without it the program sees its usual drives.
  RunResult Run(const std::string& script, bool mapDriveD = true) {
    std::map<std::string, std::string> env;
    if (mapDriveD) env["QVELOR_DRIVE_D"] = folder.string();
    return RunQvelor(script, {}, env, folder.string());
  }
  // An unreadable screenshot fails the test but still returns an empty image, so callers assert
  // the width before they compare pixels.
  PngImage Snap(const std::string& name) {
    PngImage png;
    EXPECT_TRUE(ReadPng((folder / name).string(), png)) << name;
    return png;
  }
  fs::path folder;
};

// A new user's first command opens on the program's own folder, where the sample pair lies
// (started from a folder of the same drive, as a user starts it).
TEST_F(ImageScreens, LoadsTheSamplePairThroughTheSelector) {
  // Bare names suffice because the selector should already stand in the folder with the samples.
  // The pointer is moved to (600, 400) before the snapshot, to keep it off the pictures.
  const RunResult r = Run(ClickButton(6) + PickFile("face.bmp") + PickFile("cat.bmp") +
                              "wait 50\nmove 600 400\nwait 50\nsnap work.png\n" + ExitProgram(),
                          false);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const PngImage work = Snap("work.png");
  ASSERT_EQ(work.width, 640);
  EXPECT_TRUE(ShowsImage(work, ReadPicture(fs::path(QV_SOURCE_DIR) / "assets/FACE.BMP"), 1));
  EXPECT_TRUE(ShowsImage(work, ReadPicture(fs::path(QV_SOURCE_DIR) / "assets/CAT.BMP"), 2));
}

TEST_F(ImageScreens, RefusedImagesShowTheFiveLines) {
  Bytes truncated = MakeBmp({.width = 320, .height = 240});
  truncated.resize(truncated.size() - 100);
  WriteHostFile(folder / "A.BMP", MakeBmp({.width = 320, .height = 240}));
  WriteHostFile(folder / "B.BMP", MakeBmp({.width = 320, .height = 240}));
  WriteHostFile(folder / "EIGHT.BMP", MakeBmp({.width = 320, .height = 240, .bitCount = 8}));
  WriteHostFile(folder / "W642.BMP", MakeBmp({.width = 642, .height = 240}));
  WriteHostFile(folder / "H241.BMP", MakeBmp({.width = 320, .height = 241}));
  WriteHostFile(folder / "CUT.BMP", truncated);
  WriteHostFile(folder / "OS2.BMP", MakeBmp({.width = 320, .height = 240, .infoSize = 12}));
  // A and B have the same size and pattern, so one reference picture serves for both halves of the
  // screen.
  const std::string pair = ClickButton(6) + PickFile("d:\\a.bmp") + PickFile("d:\\b.bmp");
  struct Case {
    std::string what;
    std::string before;  // what was loaded before
    std::string picks;
    bool startShown, endShown;
  };
  // A refused end image leaves neither picture on screen, though the start image was good. A
  // refused start image leaves an earlier pair as it was.
  const Case cases[] = {
      {"8 bit", "", PickFile("d:\\eight.bmp"), false, false},
      {"width 642", "", PickFile("d:\\w642.bmp"), false, false},
      {"truncated", "", PickFile("d:\\cut.bmp"), false, false},
      {"OS/2 header", "", PickFile("d:\\os2.bmp"), false, false},
      {"end image one row taller", "", PickFile("d:\\a.bmp") + PickFile("d:\\h241.bmp"), false, false},
      {"refused start image keeps the pair", pair, PickFile("d:\\eight.bmp"), true, true},
  };
  const Picture pattern = ReadPicture(folder / "A.BMP");
  for (const Case& c : cases) {
    // The first snapshot is taken while the refusal is up, then Enter dismisses it and the second
    // shows the work screen. Each case overwrites both files, so they are read before the next
    // run.
    const RunResult r = Run(c.before + ClickButton(6) + c.picks + "wait 20\nsnap refused.png\nkey Enter\n" +
                            "wait 50\nmove 600 400\nwait 50\nsnap work.png\n" + ExitProgram());
    EXPECT_EQ(r.exitCode, 0) << c.what << r.err;
    EXPECT_TRUE(ShowsTheFiveLines(Snap("refused.png"))) << c.what;
    const PngImage work = Snap("work.png");
    // ShowsImage reads at fixed places, so a missing or smaller screenshot has to stop the test
    // here.
    ASSERT_EQ(work.width, 640) << c.what;
    EXPECT_EQ(ShowsImage(work, pattern, 1), c.startShown) << c.what;
    EXPECT_EQ(ShowsImage(work, pattern, 2), c.endShown) << c.what;
  }
}

}  // namespace
