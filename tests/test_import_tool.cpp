// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-import: its naming and size rules, and the whole tool on pictures of every format.
#include <gtest/gtest.h>
#include <vips/vips.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "files/project_file.h"
#include "render_fixture.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "tools/import_names.h"
#include "tools/import_options.h"

namespace {

using namespace render_test;

// ImportNames turns two host file names into two DOS names of at most eight characters plus .BMP.
// It has to cope with whatever the host allows, so the table holds a repaired name for each input
// and no refusal.
TEST(ImportNames, FromTheInputNames) {
  struct Case {
    std::string start, end, startName, endName;
  };
  // The last extension goes first, then dots and spaces are dropped: x.tar.gz becomes x.tar and
  // then XTAR. Other unfit characters turn into underscores, device names such as CON and LPT1
  // gain one, and a name with nothing left becomes START or END. When both names come out alike,
  // the second takes a digit, losing a letter if it is already eight long: LONGNAME gives
  // LONGNAM2, and ABCDEFG2 counts on to ABCDEFG3. Some literals are split because a hex escape
  // would otherwise swallow a following letter such as c or b.
  const std::vector<Case> cases = {
      {"photo.jpg", "cat.png", "PHOTO.BMP", "CAT.BMP"},
      {"holiday-2024.jpeg", "x.tar.gz", "HOLIDAY-.BMP", "XTAR.BMP"},
      {"my photo.jpg", "a+b=c.png", "MYPHOTO.BMP", "A_B_C.BMP"},
      {"photo.jpg", "photo.png", "PHOTO.BMP", "PHOTO2.BMP"},
      {"abcdefg2.jpg", "ABCDEFG2.png", "ABCDEFG2.BMP", "ABCDEFG3.BMP"},
      {"long name here.jpg", "longnamehere.png", "LONGNAME.BMP", "LONGNAM2.BMP"},
      {"K\xc3\xbc" "che.png", "\xe6\x97\xa5\xe6\x9c\xac.jpg", "K\x9a" "CHE.BMP", "__.BMP"},
      {".hidden", "con.jpg", "HIDDEN.BMP", "CON_.BMP"},
      {"...", " .png", "START.BMP", "END.BMP"},
      {"lpt1.gif", "com0.gif", "LPT1_.BMP", "COM0.BMP"},
      {"bad\xff" "byte.png", "tab\there.png", "BAD_BYTE.BMP", "TAB_HERE.BMP"},
  };
  for (const Case& c : cases) {
    const auto names = ImportNames(c.start, c.end);
    EXPECT_EQ(names[0], c.startName) << c.start;
    EXPECT_EQ(names[1], c.endName) << c.end;
  }
}

// Two separate questions are asked of each text: whether ParseSize can read it as WIDTHxHEIGHT,
// and whether SizeProblem then admits the numbers. 0x10 passes the first as width 0 and height 10,
// and fails the second.
TEST(ImportOptions, SizesAsWrittenAndAsAdmitted) {
  struct Case {
    std::string text;
    bool parses;
    int width, height;
    bool admitted;
  };
  // An admitted width is a multiple of 4, so 322 fails where 320 passes, and the height lies
  // within 1 to 480, so 481 and 0 fail. The separator may be x or X, while signs, spaces, a third
  // number and 9999999 are already refused by the parser.
  const std::vector<Case> cases = {
      {"320x240", true, 320, 240, true},   {"640X480", true, 640, 480, true}, {"4x1", true, 4, 1, true},
      {"322x240", true, 322, 240, false},  {"644x480", true, 644, 480, false}, {"0x10", true, 0, 10, false},
      {"320x481", true, 320, 481, false},  {"320x0", true, 320, 0, false},  {"x240", false, 0, 0, false},
      {"320x", false, 0, 0, false},        {"320*240", false, 0, 0, false}, {"-4x3", false, 0, 0, false},
      {"320x240x1", false, 0, 0, false},   {"", false, 0, 0, false},        {"9999999x1", false, 0, 0, false},
      {" 320x240", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Starting at -1, which no row expects, shows up a parser that reports success without storing
    // its results.
    int w = -1, h = -1;
    ASSERT_EQ(ParseSize(c.text, w, h), c.parses) << c.text;
    // For a refused text the numbers have no meaning, so neither they nor SizeProblem are looked
    // at.
    if (!c.parses) continue;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(SizeProblem(w, h).empty(), c.admitted) << c.text;
  }
}

// A name typed by the user is taken or refused but not repaired, unlike the names that ImportNames
// derives: "a b" is an error here, whereas a space in an input file's name is simply dropped
// there.
TEST(ImportOptions, GivenNamesMustBeDosNames) {
  struct Case {
    std::string text, name;  // name empty: refused
  };
  // Accepted names come back in upper case. The default extension is added only where the text has
  // none: face gives FACE.BMP, but a.b stays A.B.
  const std::vector<Case> cases = {{"face", "FACE.BMP"}, {"Face.bmp", "FACE.BMP"}, {"a.b", "A.B"},
                                   {"toolongname", ""},  {"a.b.c", ""},         {"dir/a", ""},
                                   {"c:a", ""},          {"a b", ""},           {"", ""},
                                   {"a*", ""},           {"name.toolong", ""}};
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(ParseGivenName(c.text, "BMP", name), !c.name.empty()) << c.text;
    if (!c.name.empty()) {
      EXPECT_EQ(name, c.name) << c.text;
    }
  }
}

// Pictures for the tool, made with the same library it reads them with.
class ImportTool : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite. libvips has to be started
  // before Picture or Save can use it.
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("test_import_tool"), 0); }

  // GoogleTest builds a new fixture for each test, so no test sees the pictures or outputs of
  // another.
  void SetUp() override { dir_ = MakeTempDir(); }

  // A w x h picture: its left half red, its right half blue, a green band along the top
  // tenth, so that orientation, cropping and padding all show.
  VipsImage* Picture(int w, int h, int bands = 3) {
    // The cast makes the product a size_t before the multiplication, so large pictures do not
    // overflow int.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * bands, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * bands];
        // Integer division sets the depth of the band: 300 rows give 30 green ones, 30 rows give
        // 3, and a picture under 10 rows high would have none.
        if (y < h / 10) {
          p[1] = 255;
        } else {
          // Index 0 is red and index 2 blue, so in a picture 400 wide columns 0 to 199 are red and
          // 200 to 399 blue.
          p[x < w / 2 ? 0 : 2] = 255;
        }
        if (bands == 4) p[3] = 255;
      }
    }
    // The copying constructor is needed because the pixel vector dies when this method returns.
    // The caller owns the image it gets and must release it with g_object_unref.
    VipsImage* image =
        vips_image_new_from_memory_copy(pixels.data(), pixels.size(), w, h, bands, VIPS_FORMAT_UCHAR);
    // Bare memory says nothing about colour, so the bands are declared to be sRGB before a saver
    // interprets them.
    image->Type = VIPS_INTERPRETATION_sRGB;
    return image;
  }

  void Save(VipsImage* image, const std::string& name) {
    // libvips picks the format from the suffix of the name, and the nullptr ends its list of
    // optional arguments. A failed ASSERT leaves only this helper, so the test itself runs on.
    ASSERT_EQ(vips_image_write_to_file(image, (dir_ / name).c_str(), nullptr), 0) << vips_error_buffer();
  }

  // The arguments are taken by value so that the program's path can be put in front. The tool runs
  // inside dir_, which lets the tests use bare file names for inputs and outputs.
  RunResult Import(std::vector<std::string> args) {
    args.insert(args.begin(), QVELOR_IMPORT_BINARY);
    return RunCommand(args, {}, dir_.string());
  }

  // The pixels of a written bitmap, checked to be what the program admits.
  std::vector<Rgb> ReadBmp(const std::string& name, int width, int height) {
    const Bytes file = ReadFile(dir_ / name);
    // Bitmap rows are padded to a multiple of four bytes: 50 pixels take 150 bytes and are stored
    // in 152, while 320 pixels take exactly 960.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    EXPECT_EQ(file.size(), 54 + stride * height) << name;
    // A file of the wrong length would be indexed out of bounds below, so the result is empty
    // instead. Callers that index the pixels must therefore assert the count first. At 320 x 240
    // the right length is 54 + 960 * 240 = 230454 bytes.
    if (file.size() != 54 + stride * height) return {};
    // These header fields are the offset of the pixels, the width, the height and the bits per
    // pixel. A positive height means that the rows are stored from the bottom up.
    EXPECT_EQ(GetLe(file, 10, 4), 54u);
    EXPECT_EQ(GetLe(file, 18, 4), static_cast<uint32_t>(width));
    EXPECT_EQ(GetLe(file, 22, 4), static_cast<uint32_t>(height));
    EXPECT_EQ(GetLe(file, 28, 2), 24u);
    std::vector<Rgb> pixels;
    for (int y = 0; y < height; ++y) {
      // Rows are read from the end of the file so that the result starts at the top: for 240 rows
      // of 960 bytes, y = 0 is found at 54 + 960 * 239 = 229494.
      const size_t row = 54 + stride * static_cast<size_t>(height - 1 - y);
      // A bitmap stores blue, green, red, hence the reversed offsets.
      for (int x = 0; x < width; ++x) pixels.push_back(Rgb{file[row + 3 * x + 2], file[row + 3 * x + 1], file[row + 3 * x]});
    }
    return pixels;
  }

  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    // The iterator leaves out the entries . and .., so a leading dot means a real hidden file. It
    // does not descend into subfolders.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      // Every temporary of a whole-file save is hidden beside its target.
      if (name.front() == '.' || entry.path().extension() == ".part") names.push_back(name);
    }
    return names;
  }

  fs::path dir_;
};

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 48) {
  // Each channel may differ by the tolerance itself but no more. The default of 48 leaves room for
  // lossy formats and scaling; callers pass 0 where the colour must be exact.
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  // The channels are converted to int so that the message shows numbers and not characters.
  return ::testing::AssertionFailure() << "(" << int{actual.r} << ", " << int{actual.g} << ", " << int{actual.b}
                                       << ") is not near (" << int{expected.r} << ", " << int{expected.g} << ", "
                                       << int{expected.b} << ")";
}

// A PNG that claims 30000 x 20000 pixels and holds almost none: only its header is read.
Bytes HugePngHeader() {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // A PNG chunk is its length, a type of four letters, the data and a checksum. The length counts
  // the data alone, but the checksum covers the type as well, which is why the two are joined
  // before crc32.
  auto chunk = [&](const char* type, const Bytes& data) {
    // PNG numbers are big-endian, so the highest byte goes first.
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    b.insert(b.end(), typed.begin(), typed.end());
    const uLong crc = crc32(0, typed.data(), static_cast<uInt>(typed.size()));
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  };
  // 0x7530 is 30000 and 0x4e20 is 20000, followed by 8 bits per channel and colour type 2, plain
  // RGB. That makes 600 million pixels, above the 400 million the tool admits.
  chunk("IHDR", Bytes{0, 0, 0x75, 0x30, 0, 0, 0x4e, 0x20, 8, 2, 0, 0, 0});
  Bytes pixels(64, 0);
  // compress needs a buffer of the worst-case size and then overwrites packedSize with the length
  // really used, so the buffer is cut to that before it becomes a chunk.
  uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, pixels.data(), static_cast<uLong>(pixels.size()));
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", Bytes{});
  return b;
}

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Black{0, 0, 0};

// A bitmap of 8 bits with a palette, which the program itself would refuse.
Bytes PalettedBmp(int width, int height) {
  // One byte per pixel, padded to four: a width of 50 gives a stride of 52.
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  Bytes b = {'B', 'M'};
  // The size of the whole file: 54 bytes of headers, 256 palette entries of 4 bytes and the rows.
  // For 50 x 30 that is 54 + 1024 + 1560 = 2638.
  PutLe(b, 54 + 1024 + stride * height, 4);
  PutLe(b, 0, 4);
  PutLe(b, 54 + 1024, 4);
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) PutLe(b, v, 4);
  PutLe(b, 1, 2);
  PutLe(b, 8, 2);
  // Of the last six header fields only the second, the size of the pixel data, is filled in. A
  // zero count of colours stands for the full 256 at 8 bits.
  for (int i = 0; i < 6; ++i) PutLe(b, i == 1 ? stride * height : 0, 4);
  // Palette entries are stored as blue, green, red and a spare byte, so entry 1 is pure red and
  // the rest are black.
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {0, 0, static_cast<uint8_t>(i == 1 ? 255 : 0), 0});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.push_back(1);  // all red
    b.resize(b.size() + (stride - static_cast<uint32_t>(width)), 0);
  }
  return b;
}

// Each picture is saved in one format and imported through the real program, then checked by the
// colours at a few points, as lossy formats do not keep exact pixels.
TEST_F(ImportTool, EveryCommonFormatBecomesAnAdmittedPair) {
  VipsImage* picture = Picture(400, 300);
  for (const char* name : {"p.jpg", "p.png", "p.webp", "p.tif", "p.gif"}) Save(picture, name);
  g_object_unref(picture);
  WriteFile(dir_ / "p8.bmp", PalettedBmp(50, 30));
  WriteFile(dir_ / "p24.bmp", PatternBmp(1, 64, 40));

  struct Case {
    std::string start, end;
  };
  for (const Case& c : {Case{"p.jpg", "p.png"}, Case{"p.webp", "p.tif"}, Case{"p.gif", "p8.bmp"},
                        Case{"p24.bmp", "p.jpg"}}) {
    SCOPED_TRACE(c.start + " " + c.end);
    // Each round writes S.BMP and E.BMP again, so --force is needed from the second round on.
    const RunResult r = Import({c.start, c.end, "--names", "s,e", "--force", "--fit", "pad"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The names come out one to a line, start picture first, whatever the input formats were.
    EXPECT_EQ(r.out, "S.BMP\nE.BMP\n");
    for (const std::string& out : {std::string("S.BMP"), std::string("E.BMP")}) {
      const std::string& input = out == "S.BMP" ? c.start : c.end;
      const std::vector<Rgb> pixels = ReadBmp(out, 320, 240);
      ASSERT_EQ(pixels.size(), 320u * 240);
      auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 320 + x]; };
      if (input == "p8.bmp") {
        // 50 x 30 padded into 320 x 240: 320 x 192, black bands above and below.
        EXPECT_TRUE(Near(at(160, 120), Red));
        // The scale is the smaller of 320 / 50 = 6.4 and 240 / 30 = 8, which leaves 24 black rows
        // at the top. Row 10 lies within them and must be exactly black.
        EXPECT_TRUE(Near(at(160, 10), Black, 0));
      } else if (input != "p24.bmp") {
        // 4:3 into 4:3 fills the frame.
        EXPECT_TRUE(Near(at(80, 160), Red));
        EXPECT_TRUE(Near(at(240, 160), Blue));
        // The green tenth of the picture covers rows 0 to 23 of 240, so row 5 is inside it. The
        // two points above lie in the middle of the red and the blue half.
        EXPECT_TRUE(Near(at(160, 5), Green));
      }
    }
  }
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ImportTool, OrientationTransparencyCropAndPad) {
  VipsImage* picture = Picture(400, 300);
  // The stored pixels stay 400 x 300 and only the tag asks for the turn, so a tool that ignored
  // the tag would put the colours in the wrong places.
  vips_image_set_int(picture, "orientation", 6);  // shown turned 90 degrees clockwise
  Save(picture, "turned.jpg");
  g_object_unref(picture);
  VipsImage* wide = Picture(800, 200);
  Save(wide, "wide.png");
  g_object_unref(wide);
  // Transparent all over but for an opaque red square in the middle.
  VipsImage* clear = Picture(100, 100, 4);
  std::vector<uint8_t> rgba(100 * 100 * 4, 0);
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 60; ++x) {
      rgba[(y * 100 + x) * 4] = 255;
      rgba[(y * 100 + x) * 4 + 3] = 255;
    }
  // Fully transparent pixels get a bright green that must not be seen. If the tool dropped the
  // alpha band instead of blending with it, the green would show up in the checks on CLEAR.BMP.
  for (int i = 0; i < 100 * 100; ++i) rgba[i * 4 + 1] = rgba[i * 4 + 3] == 0 ? 255 : 0;  // hidden green
  g_object_unref(clear);
  clear = vips_image_new_from_memory_copy(rgba.data(), rgba.size(), 100, 100, 4, VIPS_FORMAT_UCHAR);
  clear->Type = VIPS_INTERPRETATION_sRGB;
  Save(clear, "clear.png");
  g_object_unref(clear);

  RunResult r = Import({"turned.jpg", "clear.png", "--size", "240x320", "--fit", "pad"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "TURNED.BMP\nCLEAR.BMP\n");
  std::vector<Rgb> turned = ReadBmp("TURNED.BMP", 240, 320);
  ASSERT_EQ(turned.size(), 240u * 320);
  // Upright it is 300 x 400: the green band on the right, red above blue.
  EXPECT_TRUE(Near(turned[static_cast<size_t>(160) * 240 + 235], Green));
  // The index is y * 240 + x. Turned clockwise, the left half moves to the top, so red is looked
  // for at row 60 and blue at row 260.
  EXPECT_TRUE(Near(turned[static_cast<size_t>(60) * 240 + 100], Red));
  EXPECT_TRUE(Near(turned[static_cast<size_t>(260) * 240 + 100], Blue));
  const std::vector<Rgb> flat = ReadBmp("CLEAR.BMP", 240, 320);
  ASSERT_EQ(flat.size(), 240u * 320);
  // The 100 x 100 picture is scaled by 2.4 to 240 x 240 with 40 black rows above and below. The
  // red square then covers columns 96 to 143 and rows 136 to 183, which holds the point 120, 160.
  EXPECT_TRUE(Near(flat[static_cast<size_t>(160) * 240 + 120], Red, 8));
  EXPECT_TRUE(Near(flat[static_cast<size_t>(160) * 240 + 10], Black, 8)) << "transparency is put on black";
  EXPECT_TRUE(Near(flat[static_cast<size_t>(10) * 240 + 120], Black, 0)) << "padding is black";

  // 4:1 into 4:3: pad keeps it all between black bands, crop fills the frame.
  r = Import({"wide.png", "clear.png", "--names", "pad,x", "--fit", "pad"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Without --fit the picture is cropped to fill the frame. New output names keep this run from
  // meeting the files of the one before.
  r = Import({"wide.png", "clear.png", "--names", "crop,y"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<Rgb> pad = ReadBmp("PAD.BMP", 320, 240);
  const std::vector<Rgb> crop = ReadBmp("CROP.BMP", 320, 240);
  ASSERT_EQ(pad.size(), 320u * 240);
  ASSERT_EQ(crop.size(), 320u * 240);
  // 800 x 200 shrinks to 320 x 80 and fills rows 80 to 159. Row 20 is therefore padding, and row
  // 140 is picture well below the green band.
  EXPECT_TRUE(Near(pad[static_cast<size_t>(20) * 320 + 160], Black, 0));
  EXPECT_TRUE(Near(pad[static_cast<size_t>(140) * 320 + 20], Red));
  EXPECT_TRUE(Near(pad[static_cast<size_t>(140) * 320 + 300], Blue));
  // Rows near the top, the middle and the bottom are sampled close to both sides. Black at both
  // ends of a row would mean that padding was put there.
  for (int y : {1, 120, 238}) {
    const Rgb left = crop[static_cast<size_t>(y) * 320 + 1];
    const Rgb right = crop[static_cast<size_t>(y) * 320 + 318];
    EXPECT_FALSE(Near(left, Black, 30) && Near(right, Black, 30)) << "row " << y;
  }
}

// Status 1 stands for an import that was refused, status 2 for a command line that makes no sense.
// The usage cases name files a and b that do not exist and still expect status 2, so the command
// line has to be checked before the pictures are opened.
TEST_F(ImportTool, RefusalsAndUsageErrors) {
  VipsImage* picture = Picture(40, 30);
  Save(picture, "good.png");
  g_object_unref(picture);
  WriteFile(dir_ / "notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  Bytes png = ReadFile(dir_ / "good.png");
  // The first half still has the PNG signature and header, so the file is recognised as a picture
  // and fails when its pixels are read, unlike notes.txt.
  png.resize(png.size() / 2);
  WriteFile(dir_ / "cut.png", png);
  fs::create_directory(dir_ / "folder.png");
  WriteFile(dir_ / "huge.png", HugePngHeader());
  // Four known bytes stand in the place of an output, so that any overwriting shows in the
  // comparison after the loop.
  WriteFile(dir_ / "TAKEN.BMP", Bytes{'k', 'e', 'e', 'p'});

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"notes.txt", "good.png"}, 1, "notes.txt: not a picture in a format that can be read"},
      {{"good.png", "gone.png"}, 1, "gone.png: no such file"},
      {{"good.png", "cut.png"}, 1, "cut.png: cannot be read: "},
      {{"good.png", "folder.png"}, 1, "folder.png: is a folder"},
      {{"good.png", "/dev/zero"}, 1, "/dev/zero: is not a regular file"},
      {{"huge.png", "good.png"}, 1, "huge.png: is 30000 x 20000 pixels; pictures of more than 400 million"},
      {{"good.png", "good.png", "--size", "322x240"}, 1, "--size 322x240: the width must be a multiple of 4"},
      {{"good.png", "good.png", "--size", "320x600"}, 1, "--size 320x600: the height must lie within 1 ... 480"},
      {{"good.png", "good.png", "--names", "taken,b"}, 1, "TAKEN.BMP: is already there (--force overwrites it)"},
      {{"good.png", "good.png", "--names", "a,b", "-o", "notes.txt"}, 1, "output folder notes.txt: is not a folder"},
      // The inputs are read first: a missing picture is reported as such, not as the outputs there.
      {{"good.png", "gone.png", "--names", "taken,b"}, 1, "gone.png: no such file"},
      {{"gone.png", "good.png", "--names", "a,b", "-o", "never"}, 1, "gone.png: no such file"},
      {{"good.png"}, 2, "two pictures are needed"},
      {{"a", "b", "c"}, 2, "only two pictures can be imported (c)"},
      {{"a", "b", "--size", "big"}, 2, "--size big: WIDTHxHEIGHT in pixels"},
      {{"a", "b", "--fit", "stretch"}, 2, "--fit stretch: crop, pad or face"},
      {{"a", "b", "--names", "one"}, 2, "--names one: two DOS file names"},
      {{"a", "b", "--names", "same,SAME"}, 2, "--names same,SAME: the two pictures need different names"},
      {{"a", "b", "--project", "x/p.qvx"}, 2, "--project x/p.qvx: a DOS file name"},
      {{"a", "b", "--names", "p,q", "--project", "p.bmp"}, 2, "--project P.BMP: the name of a picture"},
      {{"a", "b", "--wobble"}, 2, "unknown option --wobble"},
      {{"a", "b", "-o"}, 2, "-o needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = Import(c.args);
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_NE(r.err.find("qvelor-import: " + c.message), std::string::npos) << r.err;
    // Names are printed for pictures that were written, so a refused run must leave standard
    // output empty.
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ReadFile(dir_ / "TAKEN.BMP"), (Bytes{'k', 'e', 'e', 'p'}));
  // GOOD.BMP is the name the tool would derive for the cases without --names, so its absence shows
  // that they wrote nothing.
  EXPECT_FALSE(fs::exists(dir_ / "GOOD.BMP"));
  EXPECT_FALSE(fs::exists(dir_ / "never")) << "a folder made for a refused import";
  EXPECT_TRUE(Leftovers().empty());

  // -o names the folder wanted: one that is not there, its parents too, is made.
  const RunResult made = Import({"good.png", "good.png", "--names", "a,b", "-o", "new/pics"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(made.out, "new/pics/A.BMP\nnew/pics/B.BMP\n");
  EXPECT_EQ(ReadBmp("new/pics/A.BMP", 320, 240).size(), 320u * 240);

  // --force replaces the file the DOS name leads to, whatever its case on the host.
  fs::rename(dir_ / "TAKEN.BMP", dir_ / "taken.bmp");
  const RunResult r = Import({"good.png", "good.png", "--names", "taken,b", "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "taken.bmp\nB.BMP\n");
  EXPECT_EQ(ReadBmp("taken.bmp", 320, 240).size(), 320u * 240);
  EXPECT_FALSE(fs::exists(dir_ / "TAKEN.BMP"));

  const RunResult help = Import({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  const RunResult version = Import({"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_TRUE(std::regex_match(version.out, std::regex("qvelor-import \\(Quintavelorn\\) [0-9]+\\.[0-9]+\n")))
      << version.out;
  // rfind with position 0 looks at the start of the text alone, so this tests for a prefix.
  EXPECT_EQ(help.out.rfind("usage: qvelor-import START_IMAGE END_IMAGE", 0), 0u) << help.out;
}

// Files may not grow beyond 100 KB: a 230 KB picture cannot be written.
TEST_F(ImportTool, AFullDiskLeavesNoHalfPicture) {
  VipsImage* picture = Picture(40, 30);
  Save(picture, "good.png");
  g_object_unref(picture);
  // A write past the limit normally kills the process with SIGXFSZ. An ignored signal stays
  // ignored across exec, so here the write fails with an error that the tool can report. Because
  // exec replaces the shell, the exit code is the tool's own.
  const std::string line = "trap '' XFSZ; ulimit -f 100; exec '" + std::string(QVELOR_IMPORT_BINARY) +
                           "' good.png good.png --names a,b";
  const RunResult r = RunCommand({"/bin/sh", "-c", line}, {}, dir_.string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("qvelor-import: A.BMP: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("disk full"), std::string::npos) << r.err;
  // The picture must not exist even in part under its final name, and the check below covers the
  // temporary files.
  EXPECT_FALSE(fs::exists(dir_ / "A.BMP"));
  EXPECT_TRUE(Leftovers().empty());
}

// Links planted at the names of the pictures and of the project are replaced, and the files
// they point to stay as they were.
TEST_F(ImportTool, APlantedLinkIsReplacedNeverWrittenThrough) {
  VipsImage* picture = Picture(40, 30);
  Save(picture, "good.png");
  g_object_unref(picture);
  fs::create_directory(dir_ / "elsewhere");
  const Bytes old = {'o', 'l', 'd'};
  for (const char* name : {"A.BMP", "B.BMP", "MORPH.QVX"}) {
    WriteFile(dir_ / "elsewhere" / name, old);
    // Each link leads to a file with known content. A tool that opened the output name for writing
    // would follow the link and change that file.
    fs::create_symlink(dir_ / "elsewhere" / name, dir_ / name);
  }
  // The links already occupy the output names, so --force is needed to get past the check for
  // existing files.
  const RunResult r = Import({"good.png", "good.png", "--names", "a,b", "--project", "morph", "--force"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* name : {"A.BMP", "B.BMP", "MORPH.QVX"}) {
    // is_symlink looks at the entry itself and does not follow it, so this shows that a real file
    // took the link's place.
    EXPECT_FALSE(fs::is_symlink(dir_ / name)) << name;
    EXPECT_EQ(ReadFile(dir_ / "elsewhere" / name), old) << name;
  }
}

// The project opens in the program and in the renderer, by its stored names and, moved
// elsewhere with its pictures, by the renderer's rule of the project's own folder.
TEST_F(ImportTool, TheProjectOpensInTheProgramAndTheRenderer) {
  VipsImage* picture = Picture(400, 300);
  Save(picture, "a.jpg");
  Save(picture, "b.webp");
  g_object_unref(picture);
  // A drive of the shell's own does not make its way into the project.
  const RunResult r = RunCommand({QVELOR_IMPORT_BINARY, "a.jpg", "b.webp", "--project", "morph"},
                                 {{"QVELOR_DRIVE_D", dir_.string()}}, dir_.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string lade = "Lade Projekt: ";
  // The lines come in a fixed order: both pictures, the project, then the DOS path by which the
  // project can be loaded.
  ASSERT_EQ(r.out.rfind("A.BMP\nB.BMP\nMORPH.QVX\n" + lade, 0), 0u) << r.out;

  const Bytes bytes = ReadFile(dir_ / "MORPH.QVX");
  ProjectContent content;
  ASSERT_EQ(DecodeProject(bytes.data(), bytes.size(), content), ProjectRead::Ok);
  // A freshly imported project has both pictures but no control points yet, which is what the
  // renderer complains about further down.
  EXPECT_EQ(content.pointCount, 0);
  EXPECT_EQ(content.frameCount, 8);
  EXPECT_EQ(content.displayScale, 1);
  const std::string& startName = content.imageNames[1];
  // The substr calls below count from the end of the name, so a short name has to stop the test
  // first.
  ASSERT_GT(startName.size(), 6u);
  // The drive is C: although the environment maps D: to this very folder. A path by way of D:
  // would work only where that variable is set.
  EXPECT_EQ(startName.substr(0, 3), "C:\\");
  EXPECT_EQ(startName.substr(startName.size() - 6), "\\A.BMP");
  // Cutting off the five characters of A.BMP leaves the folder with its backslash, so both
  // pictures must be stored in the same folder. The project's path is built in the same way.
  EXPECT_EQ(content.imageNames[2], startName.substr(0, startName.size() - 5) + "B.BMP");

  // "Lade Projekt" by the project's full DOS path, under the default drive mapping, as the
  // tool printed it.
  const std::string projectDos = startName.substr(0, startName.size() - 5) + "MORPH.QVX";
  EXPECT_EQ(r.out.substr(r.out.find(lade) + lade.size()), projectDos + "\n");
  // The script types the path into the running program and takes a screenshot. Its last move puts
  // the pointer at 630, 470, away from the rows that are compared.
  const std::string script = "click 75 12\nwait 50\nkey Backspace Backspace Backspace Backspace Backspace\n"
                             "type " + projectDos + "\nkey Enter\nwait 50\nmove 630 470\nsnap loaded.png\n";
  const RunResult program = RunQvelor(script, {}, {}, dir_.string());
  EXPECT_EQ(program.exitCode, 3) << program.err;
  EXPECT_EQ(program.err.find("tone"), std::string::npos) << "refused: " << program.err;
  PngImage shot;
  ASSERT_TRUE(ReadPng((dir_ / "loaded.png").string(), shot));
  const std::vector<Rgb> a = ReadBmp("A.BMP", 320, 240);
  const std::vector<Rgb> b = ReadBmp("B.BMP", 320, 240);
  ASSERT_EQ(a.size(), 320u * 240);
  // The start picture is expected at column 0 and the end picture at column 320, both from row 29
  // down. Steps of 7 and 5 sample the area, and the colours must match the bitmaps exactly.
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 5) {
      ASSERT_EQ(shot.At(x, 29 + y), a[static_cast<size_t>(y) * 320 + x]) << x << ", " << y;
      ASSERT_EQ(shot.At(320 + x, 29 + y), b[static_cast<size_t>(y) * 320 + x]) << x << ", " << y;
    }

  // The renderer gets as far as the points: both pictures were found and admitted.
  const std::string noPoints = "no control points";
  RunResult render = RunCommand({QVELOR_RENDER_BINARY, (dir_ / "MORPH.QVX").string()}, {}, dir_.string());
  EXPECT_EQ(render.exitCode, 1);
  EXPECT_NE(render.err.find(noPoints), std::string::npos) << render.err;
  const fs::path moved = fs::path(MakeTempDir()) / "moved";
  fs::create_directory(moved);
  // After the move the stored names no longer lead to the pictures, so the renderer can find them
  // only beside the project. The same complaint about points shows that it got past loading them.
  for (const char* name : {"A.BMP", "B.BMP", "MORPH.QVX"}) fs::rename(dir_ / name, moved / name);
  render = RunCommand({QVELOR_RENDER_BINARY, (moved / "MORPH.QVX").string()}, {}, moved.string());
  EXPECT_EQ(render.exitCode, 1);
  EXPECT_NE(render.err.find(noPoints), std::string::npos) << render.err;
}

}  // namespace
