// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/project_file.h"

#include <gtest/gtest.h>

#include "tests/files_fixture.h"

namespace {

using namespace files_test;

// Checks the project file format from both sides: EncodeProject and DecodeProject against bytes
// put together by hand, then WriteProjectFile and ReadProject against files on the D drive.
// ProjectBytes lays a file out without help from the encoder, and one 83-byte example serves as
// the reference in many of the tests. The file tests work on the global App and empty it before
// reading a project back, so that what they compare comes from the disk. Refused input must leave
// App as it was, and a failed save the earlier file.
void PutWord(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// A project file put together by hand, field by field.
Bytes ProjectBytes(const std::string& a, const std::string& b, uint16_t count,
                   const std::vector<std::array<uint16_t, 7>>& points,
                   std::array<uint16_t, 4> options, uint8_t version = 1) {
  // The layout is 13 bytes of signature and version, two names with a length byte each, the point
  // count, 14 bytes for each point and four option words: 25 bytes plus the names plus 14 per
  // point.
  Bytes f = {'Q', 'u', 'i', 'n', 't', 'a', 'v', 'e', 'l', 'o', 'r', 'n', version};
  f.push_back(static_cast<uint8_t>(a.size()));
  f.insert(f.end(), a.begin(), a.end());
  f.push_back(static_cast<uint8_t>(b.size()));
  f.insert(f.end(), b.begin(), b.end());
  // The count is written as given and need not match the records, which lets a test claim 60000
  // points and supply none.
  PutWord(f, count);
  for (const auto& p : points)
    for (uint16_t w : p) PutWord(f, w);
  for (uint16_t w : options) PutWord(f, w);
  return f;
}

ControlPoint Point(int16_t sx, int16_t sy, int16_t ex, int16_t ey, float st, float et, int16_t r) {
  ControlPoint p;
  p.startX = sx;
  p.startY = sy;
  p.endX = ex;
  p.endY = ey;
  p.startTransl = st;
  p.endTransl = et;
  p.radius = r;
  return p;
}

// Leaves the options alone: the four option words of ExampleBytes match only if the state passed
// in still has its defaults of 8 frames, scale 1 and blends of 0.25 and 0.75.
void SetUpExampleProject(AppState& app) {
  app.images[1].fileName = "D:\\BILDER\\A.BMP";
  app.images[2].fileName = "D:\\BILDER\\B.BMP";
  app.pointCount = 2;
  app.points[1] = Point(10, 20, 30, 40, 0.0f, 1.0f, 20);
  app.points[2] = Point(-5, 300, 639, -32768, 1.0f / 3, 0.5f, 250);
}

const Bytes& ExampleBytes() {
  // The second record shows the conversions: -5 is stored as 0xFFFB, -32768 as 0x8000 and one
  // third as 3333. The bytes are built once and shared, so a test that alters them works on a
  // copy.
  static const Bytes bytes =
      ProjectBytes("D:\\BILDER\\A.BMP", "D:\\BILDER\\B.BMP", 2,
                   {{10, 20, 30, 40, 0, 10000, 20}, {0xFFFB, 300, 639, 0x8000, 3333, 5000, 250}},
                   {8, 1, 2500, 7500});
  return bytes;
}

TEST(ProjectEncoding, TheEightyThreeByteExample) {
  AppState app;
  SetUpExampleProject(app);
  const Bytes bytes = EncodeProject(app);
  ASSERT_EQ(bytes.size(), 83u);
  EXPECT_EQ(bytes[12], 1);
  EXPECT_EQ(bytes[13], 15);
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0xC4, 0x09, 0x4C, 0x1D}));
  EXPECT_EQ(bytes, ExampleBytes());
}

TEST(ProjectEncoding, ScaledFractions) {
  struct Case {
    long double fraction;
    uint16_t stored;
  };
  // The fraction is multiplied by 10000, rounded to the nearest whole number and cut to 16 bits:
  // 7.0 gives 70000 - 65536 = 4464, -1.0 gives 65536 - 10000 = 55536, and 0.00004 gives 0.4, thus
  // 0.
  const Case cases[] = {
      {0.0L, 0},          {1.0L, 10000},     {0.25L, 2500},         {0.75L, 7500},
      {1.0f / 3, 3333},   {2.0f / 3, 6667},  {6.5535L, 65535},
      {6.5536L, 0},       {7.0L, 4464},      {-1.0L, 55536},        {0.00004L, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaledFraction(c.fraction), c.stored) << double(c.fraction);
}

TEST(ProjectEncoding, NoMoreThanTheTableHolds) {
  AppState app;
  app.pointCount = 251;  // a value no unit should leave, but the file must stay readable
  const Bytes bytes = EncodeProject(app);
  // With both names empty the count lies at 13 + 1 + 1 = 15. Count and records must be limited
  // together, or a reader would look for the options in the wrong place.
  EXPECT_EQ(GetLe(bytes, 15, 2), 250u);
  EXPECT_EQ(bytes.size(), 25u + 14 * 250);
}

TEST(ProjectDecoding, ReadsTheExampleBack) {
  ProjectContent c;
  ASSERT_EQ(DecodeProject(ExampleBytes().data(), ExampleBytes().size(), c), ProjectRead::Ok);
  EXPECT_EQ(c.imageNames[1], "D:\\BILDER\\A.BMP");
  EXPECT_EQ(c.imageNames[2], "D:\\BILDER\\B.BMP");
  ASSERT_EQ(c.pointCount, 2);
  EXPECT_EQ(c.points[2].startX, -5);
  EXPECT_EQ(c.points[2].endY, -32768);
  EXPECT_EQ(c.points[2].radius, 250);
  EXPECT_EQ(c.points[1].startTransl, 0.0f);
  EXPECT_EQ(c.points[1].endTransl, 1.0f);
  // Not one third any more: the file keeps four decimal places, so what comes back is 3333 / 10000
  // as a float.
  EXPECT_EQ(c.points[2].startTransl, static_cast<float>(3333 / 10000.0L));
  EXPECT_EQ(c.frameCount, 8);
  EXPECT_EQ(c.displayScale, 1);
  EXPECT_EQ(c.startBlend, 0.25L);
  EXPECT_EQ(c.endBlend, 0.75L);
}

// Every file that ends before its last field is refused, whatever field it ends in.
TEST(ProjectDecoding, EveryTruncationIsRefused) {
  const Bytes& full = ExampleBytes();
  for (size_t size = 0; size < full.size(); ++size) {
    ProjectContent c;
    // A marker value: it shows that a refused decode leaves this field of the caller's content
    // alone, however far the reading got.
    c.frameCount = 42;
    const ProjectRead result = DecodeProject(full.data(), size, c);
    EXPECT_EQ(result, ProjectRead::Truncated) << size;
    EXPECT_EQ(c.frameCount, 42) << size;
  }
}

TEST(ProjectDecoding, NewerVersionIsRefused) {
  Bytes bytes = ExampleBytes();
  for (uint8_t version : {2, 255}) {
    bytes[12] = version;
    ProjectContent c;
    EXPECT_EQ(DecodeProject(bytes.data(), bytes.size(), c), ProjectRead::NewerVersion);
    EXPECT_EQ(c.pointCount, 0);
  }
  bytes[12] = 0;
  ProjectContent c;
  EXPECT_EQ(DecodeProject(bytes.data(), bytes.size(), c), ProjectRead::Ok);
}

// Beyond 250 no records are read, and the options come from behind all of the records.
TEST(ProjectDecoding, MoreThanTwoHundredFiftyPointsGiveNoPoints) {
  // All 251 records are really in the file, so the options start 251 * 14 = 3514 bytes behind the
  // count. Looking for them right after the count would take the first record's words instead.
  std::vector<std::array<uint16_t, 7>> records(251, {1, 2, 3, 4, 0, 10000, 20});
  const Bytes bytes = ProjectBytes("A", "B", 251, records, {12, 2, 1000, 9000});
  ProjectContent c;
  ASSERT_EQ(DecodeProject(bytes.data(), bytes.size(), c), ProjectRead::Ok);
  EXPECT_EQ(c.pointCount, 0);
  EXPECT_EQ(c.frameCount, 12);
  EXPECT_EQ(c.displayScale, 2);
  EXPECT_EQ(c.startBlend, RoundToReal48(0.1L));
  EXPECT_EQ(c.endBlend, RoundToReal48(0.9L));

  // 60000 points would need 840000 bytes of records. With none present the file ends too early,
  // which is told apart from a complete file with too many points.
  const Bytes claimsMore = ProjectBytes("A", "B", 60000, {}, {8, 1, 2500, 7500});
  EXPECT_EQ(DecodeProject(claimsMore.data(), claimsMore.size(), c), ProjectRead::Truncated);
}

TEST(ProjectDecoding, OptionsAreBroughtIntoTheDialogsRanges) {
  struct Case {
    std::array<uint16_t, 4> stored;
    uint8_t frameCount, displayScale;
    long double startBlend, endBlend;
  };
  const long double quarter = 0.25L, threeQuarters = 0.75L;
  // Frames and scale use the low byte alone: 0x0108 gives 8. Frames are held to 3 ... 100, and
  // scale 0 becomes 1. The blends stand or fall as a pair: unless the start is below the end and
  // the end is at most 10000, both go back to 0.25 and 0.75, as for 5000 and 5000.
  const Case cases[] = {
      {{0, 1, 2500, 7500}, 3, 1, quarter, threeQuarters},
      {{2, 1, 2500, 7500}, 3, 1, quarter, threeQuarters},
      {{3, 1, 2500, 7500}, 3, 1, quarter, threeQuarters},
      {{100, 1, 2500, 7500}, 100, 1, quarter, threeQuarters},
      {{101, 1, 2500, 7500}, 100, 1, quarter, threeQuarters},
      {{255, 1, 2500, 7500}, 100, 1, quarter, threeQuarters},
      {{0x0108, 0x0102, 2500, 7500}, 8, 2, quarter, threeQuarters},  // high bytes ignored
      {{8, 0, 2500, 7500}, 8, 1, quarter, threeQuarters},
      {{8, 7, 2500, 7500}, 8, 7, quarter, threeQuarters},
      {{8, 1, 0, 10000}, 8, 1, 0.0L, 1.0L},
      {{8, 1, 5000, 5000}, 8, 1, quarter, threeQuarters},
      {{8, 1, 7500, 2500}, 8, 1, quarter, threeQuarters},
      {{8, 1, 0, 10001}, 8, 1, quarter, threeQuarters},
      {{8, 1, 65535, 65535}, 8, 1, quarter, threeQuarters},
  };
  for (const Case& c : cases) {
    const Bytes bytes = ProjectBytes("A", "B", 0, {}, c.stored);
    ProjectContent content;
    ASSERT_EQ(DecodeProject(bytes.data(), bytes.size(), content), ProjectRead::Ok);
    const std::string what = std::to_string(c.stored[0]) + " " + std::to_string(c.stored[1]) + " " +
                             std::to_string(c.stored[2]) + " " + std::to_string(c.stored[3]);
    EXPECT_EQ(content.frameCount, c.frameCount) << what;
    EXPECT_EQ(content.displayScale, c.displayScale) << what;
    EXPECT_EQ(content.startBlend, c.startBlend) << what;
    EXPECT_EQ(content.endBlend, c.endBlend) << what;
  }
}

TEST(ProjectDecoding, BlendsAreRoundedToTheEnginesReal) {
  const Bytes bytes = ProjectBytes("", "", 0, {}, {8, 1, 3333, 6667});
  ProjectContent c;
  ASSERT_EQ(DecodeProject(bytes.data(), bytes.size(), c), ProjectRead::Ok);
  EXPECT_EQ(c.startBlend, RoundToReal48(3333 / 10000.0L));
  EXPECT_NE(c.startBlend, 3333 / 10000.0L);  // the 40-bit significand drops bits
  // At this size the last of the 40 bits is worth 2^-41, about 4.5e-13, so the rounding stays far
  // within 1e-11.
  EXPECT_NEAR(static_cast<double>(c.startBlend), 0.3333, 1e-11);
}

TEST(RealRounding, FortyBitSignificandHalvesAwayFromZero) {
  const long double ulp = std::ldexp(1.0L, -39);  // one unit in the last place at [1, 2)
  struct Case {
    long double in, out;
  };
  // Half a unit above 1 is a tie and goes up to the next value, and its negative goes down, away
  // from zero. Half less an eighth is 3/8 of a unit and falls back to 1.
  const Case cases[] = {
      {0.0L, 0.0L},
      {1.0L, 1.0L},
      {1.0L + ulp / 2, 1.0L + ulp},
      {1.0L + ulp / 2 - ulp / 8, 1.0L},
      {-(1.0L + ulp / 2), -(1.0L + ulp)},
      {0.25L, 0.25L},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToReal48(c.in), c.out) << double(c.in);
}

class ProjectFileTest : public DriveD {};

TEST_F(ProjectFileTest, TwoHundredFiftyPointsRoundTrip) {
  App.images[1].fileName = "D:\\START.BMP";
  App.images[2].fileName = "D:\\ZIEL.BMP";
  App.pointCount = 250;
  for (int i = 1; i <= 250; ++i) {
    // Whole ten-thousandths, from 0.0037 for i = 1 to 0.9250 for i = 250, so storing them loses
    // nothing and the values can be compared exactly.
    const float st = static_cast<float>((i * 37 % 10001) / 10000.0L);
    // The other fields stay inside 16 bits: endY ends at 250 * 131 = 32750, just below 32767. The
    // radius climbs from 6 to 250 and then starts again at 5.
    App.points[i] = Point(static_cast<int16_t>(i * 3 - 400), static_cast<int16_t>(i), static_cast<int16_t>(-i),
                          static_cast<int16_t>(i * 131), st, 1.0f, static_cast<int16_t>(5 + i % 246));
  }
  App.frameCount = 100;
  App.displayScale = 2;
  // Rounded beforehand because reading rounds the blend the same way; a plain 0.1L would not
  // compare equal afterwards.
  App.startBlend = RoundToReal48(0.1L);
  App.endBlend = 1.0L;
  ASSERT_TRUE(WriteProjectFile(Dos("BIG.QVX")));
  const AppState saved = App;
  EXPECT_EQ(fs::file_size(Host("BIG.QVX")), 25u + 12 + 11 + 14 * 250);

  App = AppState{};
  uint16_t handle = 0;
  ASSERT_TRUE(OpenFileReadOnly(handle, Dos("BIG.QVX")));
  ASSERT_EQ(ReadProject(handle), ProjectRead::Ok);
  CloseFile(handle);
  EXPECT_EQ(App.images[1].fileName, saved.images[1].fileName);
  EXPECT_EQ(App.images[2].fileName, saved.images[2].fileName);
  ASSERT_EQ(App.pointCount, 250);
  for (int i = 1; i <= 250; ++i) {
    const ControlPoint &a = App.points[i], &b = saved.points[i];
    EXPECT_EQ(std::tie(a.startX, a.startY, a.endX, a.endY, a.startTransl, a.endTransl, a.radius),
              std::tie(b.startX, b.startY, b.endX, b.endY, b.startTransl, b.endTransl, b.radius))
        << i;
  }
  EXPECT_EQ(App.frameCount, 100);
  EXPECT_EQ(App.displayScale, 2);
  EXPECT_EQ(App.startBlend, saved.startBlend);
  EXPECT_EQ(App.endBlend, 1.0L);
}

// An existing longer file is written over from its start and keeps its length.
TEST_F(ProjectFileTest, WritingOverALongerFileKeepsItsTail) {
  Bytes old(500, 0x77);
  WriteHostFile(Host("OLD.QVX"), old);
  SetUpExampleProject(App);
  ASSERT_TRUE(WriteProjectFile(Dos("OLD.QVX")));
  const Bytes file = ReadHostFile(Host("OLD.QVX"));
  ASSERT_EQ(file.size(), 500u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 83), ExampleBytes());
  // The first byte behind the new 83 is still the old filling. The read below must succeed all the
  // same, so bytes after the last option word are no reason to refuse a file.
  EXPECT_EQ(file[83], 0x77);

  App = AppState{};
  uint16_t handle = 0;
  ASSERT_TRUE(OpenFileReadOnly(handle, Dos("OLD.QVX")));
  EXPECT_EQ(ReadProject(handle), ProjectRead::Ok);
  CloseFile(handle);
  EXPECT_EQ(App.pointCount, 2);
  EXPECT_EQ(App.images[2].fileName, "D:\\BILDER\\B.BMP");
}

TEST_F(ProjectFileTest, RefusedFilesChangeNothingInTheProgram) {
  Bytes shortFile = ExampleBytes();
  shortFile.pop_back();
  Bytes newer = ExampleBytes();
  newer[12] = 2;
  for (const Bytes& file : {shortFile, newer}) {
    WriteHostFile(Host("BAD.QVX"), file);
    App = AppState{};
    App.images[1].fileName = "D:\\KEEP.BMP";
    App.pointCount = 1;
    App.frameCount = 20;
    uint16_t handle = 0;
    ASSERT_TRUE(OpenFileReadOnly(handle, Dos("BAD.QVX")));
    EXPECT_NE(ReadProject(handle), ProjectRead::Ok);
    CloseFile(handle);
    EXPECT_EQ(App.images[1].fileName, "D:\\KEEP.BMP");
    EXPECT_EQ(App.pointCount, 1);
    EXPECT_EQ(App.frameCount, 20);
  }
}

// A save that runs out of disk must not have overwritten the project already there.
TEST_F(ProjectFileTest, AFailedLongerSaveLeavesTheEarlierProjectLoadable) {
  WriteHostFile(Host("P.QVX"), ExampleBytes());
  App.images[1].fileName = "D:\\BILDER\\A.BMP";
  App.images[2].fileName = "D:\\BILDER\\B.BMP";
  App.pointCount = 250;  // 3541 bytes, more than the disk takes
  for (int i = 1; i <= 250; ++i) App.points[i].radius = static_cast<int16_t>(i);
  {
    FileSizeLimit limit(1024);
    EXPECT_FALSE(WriteProjectFile(Dos("P.QVX")));
  }
  const Bytes file = ReadHostFile(Host("P.QVX"));
  ASSERT_GE(file.size(), ExampleBytes().size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 83), ExampleBytes());

  App = AppState{};
  uint16_t handle = 0;
  ASSERT_TRUE(OpenFileReadOnly(handle, Dos("P.QVX")));
  EXPECT_EQ(ReadProject(handle), ProjectRead::Ok);
  CloseFile(handle);
  EXPECT_EQ(App.pointCount, 2);
  EXPECT_EQ(App.points[2].radius, 250);
}

TEST_F(ProjectFileTest, WritingFailsWhereNoFileCanBeMade) {
  EXPECT_FALSE(WriteProjectFile(Dos("NOWHERE\\P.QVX")));
  {
    SetUpExampleProject(App);
    // 40 bytes are less than the 83 the project needs, so the save must fail for want of room, not
    // for want of a folder as above.
    FileSizeLimit limit(40);
    EXPECT_FALSE(WriteProjectFile(Dos("FULL.QVX")));
  }
  EXPECT_FALSE(fs::exists(Host("FULL.QVX")));  // no broken project left behind
}

// A name longer than the field holds is never stored cut: the save fails and an earlier
// project of that name stays as it was.
TEST_F(ProjectFileTest, ANameLongerThanTheFieldHoldsFailsTheSave) {
  WriteHostFile(Host("P.QVX"), ExampleBytes());
  // The length byte in front of a name holds at most 255. Cut to one byte, 256 would become 0 and
  // 304 would become 48, and a reader would take the rest of the name for the fields that follow.
  for (size_t length : {256u, 304u}) {
    SetUpExampleProject(App);
    App.images[2].fileName = "D:\\" + std::string(length - 7, 'A') + ".BMP";
    EXPECT_FALSE(WriteProjectFile(Dos("P.QVX"))) << length;
    EXPECT_EQ(ReadHostFile(Host("P.QVX")), ExampleBytes()) << length;
    EXPECT_FALSE(WriteProjectFile(Dos("NEW.QVX"))) << length;
    EXPECT_FALSE(fs::exists(Host("NEW.QVX"))) << length;
  }
  SetUpExampleProject(App);
  App.images[1].fileName = "D:\\" + std::string(248, 'A') + ".BMP";  // exactly 255
  EXPECT_TRUE(WriteProjectFile(Dos("NEW.QVX")));
}

}  // namespace
