// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-import against hostile pictures: decompression bombs stay within a bounded memory,
// ImageMagick's temporaries never outlive a run, and a name is only ever a file's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vips/vips.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "tests/support/run_program.h"

namespace {

using namespace render_test;

constexpr long BudgetKb = 512 * 1024;

// The largest resident size of any child process this test program has waited for, in KB.
long ChildPeakKb() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

void PutBe(Bytes& b, uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A zlib stream of n zero bytes, made directly: one fixed-Huffman block of a literal zero and
// then copies of 258 bytes from one byte back, 13 bits each, so that gigabytes of pixels take
// megabytes and no time to make.
Bytes ZlibOfZeros(uint64_t n) {
  Bytes out = {0x78, 0x01};
  uint64_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t value, int length) {
    bits |= static_cast<uint64_t>(value) << count;
    count += length;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  // Huffman codes go most significant bit first.
  auto code = [&](uint32_t value, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((value >> i) & 1u) << (length - 1 - i);
    put(reversed, length);
  };
  put(1, 1);         // the last block
  put(1, 2);         // fixed codes
  code(0x30, 8);     // literal 0
  uint64_t left = n - 1;
  for (; left >= 258; left -= 258) {
    code(0xC5, 8);   // length 258
    code(0, 5);      // distance 1
  }
  for (; left > 0; --left) code(0x30, 8);
  code(0, 7);        // end of block
  if (count > 0) put(0, 8 - count);
  const uint32_t adler = (static_cast<uint32_t>(n % 65521) << 16) | 1u;
  PutBe(out, adler, 4);
  return out;
}

void PngChunk(Bytes& b, const char* type, const uint8_t* data, size_t size) {
  PutBe(b, static_cast<uint32_t>(size), 4);
  const size_t typeAt = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data, data + size);
  const uLong crc = crc32(0, b.data() + typeAt, static_cast<uInt>(size + 4));
  PutBe(b, static_cast<uint32_t>(crc), 4);
}

// A whole, valid PNG of 16-bit RGBA, all zeros. An Adam7-interlaced one cannot be read row by
// row, so a decoder holds it whole, 8 bytes a pixel; a plain one streams.
Bytes Png16(uint32_t width, uint32_t height, bool interlaced) {
  static const int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t raw = interlaced ? 0 : height * (1 + uint64_t{width} * 8);
  for (const auto& p : Passes) {
    if (!interlaced) break;
    const uint64_t columns = width > static_cast<uint32_t>(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const uint64_t rows = height > static_cast<uint32_t>(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
    if (columns > 0 && rows > 0) raw += rows * (1 + columns * 8);
  }
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  PutBe(header, width, 4);
  PutBe(header, height, 4);
  header.insert(header.end(), {16, 6, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
  PngChunk(b, "IHDR", header.data(), header.size());
  const Bytes packed = ZlibOfZeros(raw);
  for (size_t at = 0; at < packed.size(); at += 1 << 20)
    PngChunk(b, "IDAT", packed.data() + at, std::min<size_t>(1 << 20, packed.size() - at));
  PngChunk(b, "IEND", nullptr, 0);
  return b;
}

// A TIFF of one deflated strip holding the whole picture, 8-bit RGB zeros.
Bytes OneStripTiff(uint32_t width, uint32_t height) {
  const Bytes strip = ZlibOfZeros(static_cast<uint64_t>(width) * height * 3);
  Bytes b = {'I', 'I', 42, 0};
  PutLe(b, 8, 4);
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const uint32_t bitsAt = 8 + 2 + 10 * 12 + 4, stripAt = bitsAt + 6;
  const Entry entries[] = {{256, 4, 1, width},  {257, 4, 1, height},   {258, 3, 3, bitsAt},
                           {259, 3, 1, 8},      {262, 3, 1, 2},        {273, 4, 1, stripAt},
                           {277, 3, 1, 3},      {278, 4, 1, height},   {279, 4, 1, static_cast<uint32_t>(strip.size())},
                           {284, 3, 1, 1}};
  PutLe(b, 10, 2);
  for (const Entry& e : entries) {
    PutLe(b, e.tag, 2);
    PutLe(b, e.type, 2);
    PutLe(b, e.count, 4);
    PutLe(b, e.value, e.type == 3 && e.count == 1 ? 2 : 4);
    if (e.type == 3 && e.count == 1) PutLe(b, 0, 2);
  }
  PutLe(b, 0, 4);
  for (int i = 0; i < 3; ++i) PutLe(b, 8, 2);
  b.insert(b.end(), strip.begin(), strip.end());
  return b;
}

// A small picture saved by libvips, to be given a header that claims far more pixels.
Bytes Saved(VipsImage* image, const char* suffix, bool interlace = false) {
  void* buffer = nullptr;
  size_t size = 0;
  const int failed = interlace ? vips_image_write_to_buffer(image, suffix, &buffer, &size, "interlace", TRUE,
                                                            "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF, nullptr)
                               : vips_image_write_to_buffer(image, suffix, &buffer, &size, nullptr);
  EXPECT_EQ(failed, 0) << vips_error_buffer();
  Bytes bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return bytes;
}

VipsImage* Small(int bands, VipsInterpretation type) {
  std::vector<uint8_t> pixels(static_cast<size_t>(16) * 16 * bands, 90);
  VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), 16, 16, bands, VIPS_FORMAT_UCHAR);
  image->Type = type;
  return image;
}

size_t Find(const Bytes& b, std::initializer_list<uint8_t> marker) {
  const Bytes m(marker);
  const auto at = std::search(b.begin(), b.end(), m.begin(), m.end());
  EXPECT_NE(at, b.end());
  return static_cast<size_t>(at - b.begin());
}

void SetBe16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void SetLe16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A progressive JPEG of 16 x 16 claiming 19999 x 19999: a progressive decoder keeps every
// coefficient of the picture it is told of, however little data follows.
Bytes ProgressiveJpeg(bool cmyk) {
  VipsImage* image = Small(cmyk ? 4 : 3, cmyk ? VIPS_INTERPRETATION_CMYK : VIPS_INTERPRETATION_sRGB);
  Bytes b = Saved(image, ".jpg", true);
  g_object_unref(image);
  const size_t sof = Find(b, {0xFF, 0xC2});
  SetBe16(b, sof + 5, 19999);
  SetBe16(b, sof + 7, 19999);
  return b;
}

// A GIF whose screen and frame claim 19999 x 19999.
Bytes LargeGif() {
  VipsImage* image = Small(3, VIPS_INTERPRETATION_sRGB);
  Bytes b = Saved(image, ".gif");
  g_object_unref(image);
  SetLe16(b, 6, 19999);
  SetLe16(b, 8, 19999);
  const size_t frame = Find(b, {0x2C, 0, 0, 0, 0});
  SetLe16(b, frame + 5, 19999);
  SetLe16(b, frame + 7, 19999);
  return b;
}

// A lossless WebP claiming 16383 x 16383, the largest libvips reads.
Bytes LargeWebp() {
  VipsImage* image = Small(3, VIPS_INTERPRETATION_sRGB);
  void* buffer = nullptr;
  size_t size = 0;
  EXPECT_EQ(vips_image_write_to_buffer(image, ".webp", &buffer, &size, "lossless", TRUE, nullptr), 0);
  g_object_unref(image);
  Bytes b(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  const size_t at = Find(b, {'V', 'P', '8', 'L'}) + 9;
  uint32_t v = GetLe(b, at, 4);
  v = (v & 0xF0000000u) | 0x3FFEu | (0x3FFEu << 14);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  // The extended header's canvas, 24 bits a side, must say the same.
  if (std::string(b.begin() + 12, b.begin() + 16) == "VP8X")
    for (size_t side : {24u, 27u}) b[side] = 0xFE, b[side + 1] = 0x3F, b[side + 2] = 0;
  return b;
}

Bytes BmpHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t dataSize) {
  const uint32_t palette = bits <= 8 ? (1u << bits) * 4 : 0;
  Bytes b = {'B', 'M'};
  PutLe(b, 54 + palette + dataSize, 4);
  PutLe(b, 0, 4);
  PutLe(b, 54 + palette, 4);
  PutLe(b, 40, 4);
  PutLe(b, static_cast<uint32_t>(width), 4);
  PutLe(b, static_cast<uint32_t>(height), 4);
  PutLe(b, 1, 2);
  PutLe(b, bits, 2);
  PutLe(b, compression, 4);
  PutLe(b, dataSize, 4);
  for (int i = 0; i < 4; ++i) PutLe(b, 0, 4);
  for (uint32_t i = 0; i < palette / 4; ++i) b.insert(b.end(), {static_cast<uint8_t>(i), 0, 0, 0});
  return b;
}

// An 8-bit run-length bitmap: every row runs of 255 pixels, a small file for a large picture.
Bytes Rle8Bmp(int width, int height, bool rowsGiven = true) {
  Bytes data;
  if (rowsGiven) {
    for (int y = 0; y < height; ++y) {
      for (int left = width; left > 0; left -= 255) data.insert(data.end(), {static_cast<uint8_t>(std::min(left, 255)), 7});
      data.insert(data.end(), {0, 0});
    }
  }
  data.insert(data.end(), {0, 1});
  Bytes b = BmpHeader(width, height, 8, 1, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Bmp24(int width, int height) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  Bytes b = BmpHeader(width, height, 24, 0, stride * height);
  b.resize(b.size() + static_cast<size_t>(stride) * height, 0x40);
  return b;
}

// Bytes after the end its header gives: ImageMagick refuses such a bitmap, and lost memory
// doing so.
Bytes Grown(Bytes b, size_t extra) {
  b.resize(b.size() + extra, 0);
  return b;
}

class ImportHostile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("test_import_hostile"), 0); }
  void SetUp() override {
    dir_ = MakeTempDir();
    tmp_ = dir_ / "tmp";
    fs::create_directory(tmp_);
  }

  RunResult Import(std::vector<std::string> args, const Interruption* interruption = nullptr) {
    args.insert(args.begin(), QVELOR_IMPORT_BINARY);
    const std::map<std::string, std::string> env = {{"TMPDIR", tmp_.string()}};
    return interruption != nullptr ? RunCommandInterrupted(args, *interruption, env, dir_.string())
                                   : RunCommand(args, env, dir_.string());
  }

  // Everything below the run's TMPDIR, at any depth.
  std::vector<std::string> TemporariesLeft() const {
    std::vector<std::string> names;
    std::error_code code;
    for (const auto& entry : fs::recursive_directory_iterator(tmp_, code)) names.push_back(entry.path().string());
    return names;
  }

  fs::path dir_, tmp_;
};

TEST_F(ImportHostile, BombsAreReadWithinTheMemoryBudgetOrRefused) {
  VipsImage* good = Small(3, VIPS_INTERPRETATION_sRGB);
  WriteFile(dir_ / "good.png", Saved(good, ".png"));
  g_object_unref(good);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* refusal;  // nullptr: read
  };
  const std::vector<Case> cases = {
      {"cmyk.jpg", ProgressiveJpeg(true), "a progressive JPEG is decoded whole"},
      {"ycc444.jpg", ProgressiveJpeg(false), "a progressive JPEG is decoded whole"},
      {"interlaced.png", Png16(19999, 19999, true), "an interlaced PNG is decoded whole"},
      {"rows.png", Png16(19999, 19999, false), nullptr},
      {"strip.tif", OneStripTiff(19999, 19999), "a TIFF is decoded whole"},
      {"screen.gif", LargeGif(), "a GIF is decoded whole"},
      {"lossless.webp", LargeWebp(), "a WebP is decoded whole"},
      {"runs.bmp", Rle8Bmp(8000, 8000), nullptr},
      {"plain.bmp", Bmp24(6000, 6000), nullptr},
      {"empty.bmp", Rle8Bmp(30000, 30000, false), "bitmaps of more than 64 million pixels"},
      {"long.bmp", Grown(Bmp24(40, 30), 64), "is not a whole bitmap: its header says 3654 bytes, the file has 3718"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / c.name, c.bytes);
    const auto began = std::chrono::steady_clock::now();
    const RunResult r = Import({"good.png", c.name, "--fit", "pad", "--force", "--quiet"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%-16s %8zu bytes  exit %d  %.1f s  peak so far %ld MB  %s", c.name, c.bytes.size(), r.exitCode,
                seconds, ChildPeakKb() / 1024, r.err.c_str());
    std::printf("%s", r.err.empty() ? "\n" : "");
    if (c.refusal == nullptr) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find(std::string("qvelor-import: ") + c.name + ": is "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    }
    if (!UnderSanitizer) {
      EXPECT_LE(ChildPeakKb(), BudgetKb);
    }
    EXPECT_TRUE(TemporariesLeft().empty());
    fs::remove(dir_ / c.name);
  }
}

// ImageMagick keeps a large bitmap's pixels in a file of its own; a run leaves none behind,
// whether it ends done or by a signal.
TEST_F(ImportHostile, BitmapTemporariesNeverOutliveTheRun) {
  WriteFile(dir_ / "plain.bmp", Bmp24(6000, 6000));
  WriteFile(dir_ / "runs.bmp", Rle8Bmp(8000, 8000));
  RunResult r = Import({"plain.bmp", "runs.bmp", "--fit", "pad", "-o", "out"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TemporariesLeft(), std::vector<std::string>{});
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signalNumber);
    bool sawPixelCache = false;
    // Sent once ImageMagick's pixel file is there, in the run's own folder.
    const Interruption stop{signalNumber, [&] {
                              for (const std::string& name : TemporariesLeft())
                                if (fs::path(name).filename().string().rfind("magick-", 0) == 0) sawPixelCache = true;
                              return sawPixelCache;
                            }};
    r = Import({"plain.bmp", "runs.bmp", "--fit", "pad", "-o", "out", "--force"}, &stop);
    EXPECT_TRUE(r.interrupted) << "the pixel file never showed: " << r.err;
    EXPECT_EQ(r.exitCode, 128 + signalNumber) << r.err;
    EXPECT_EQ(TemporariesLeft(), std::vector<std::string>{});
  }
  // Where no folder of the run's own can be made, ImageMagick gets no disk: a bitmap larger
  // than its memory is refused, a small one still read.
  const fs::path kept = tmp_;
  tmp_ = dir_ / "gone";
  WriteFile(dir_ / "small.bmp", Bmp24(64, 48));
  r = Import({"small.bmp", "runs.bmp", "-o", "out", "--force", "--quiet"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "qvelor-import: runs.bmp: cannot be read: magick2vips: libMagick error: cache resources exhausted\n");
  r = Import({"small.bmp", "small.bmp", "-o", "out", "--force", "--quiet"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  tmp_ = kept;
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
  EXPECT_EQ(TemporariesLeft(), std::vector<std::string>{});
}

// Only the tool's own options are read from its command line, never a library's from a name.
TEST_F(ImportHostile, NamesAreOnlyNames) {
  VipsImage* good = Small(3, VIPS_INTERPRETATION_sRGB);
  const Bytes png = Saved(good, ".png");
  g_object_unref(good);
  WriteFile(dir_ / "photo", png);
  WriteFile(dir_ / "photo[1]", png);
  WriteFile(dir_ / "pic.png[shrink=2]", png);
  WriteFile(dir_ / "-dash.png", png);
  WriteFile(dir_ / "bmp:x.png", png);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // or the message
  };
  const std::vector<Case> cases = {
      {{"photo[1]", "pic.png[shrink=2]"}, 0, "PHOTO_1_.BMP\nPIC.BMP\n"},
      {{"--", "-dash.png", "bmp:x.png"}, 0, "-DASH.BMP\nBMP_X.BMP\n"},
      {{"photo[2]", "photo"}, 1, "qvelor-import: photo[2]: no such file\n"},
      {{"-dash.png", "photo"}, 2, "qvelor-import: unknown option -dash.png\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--force"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Import(args);
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out, c.out);
    } else {
      EXPECT_EQ(r.err.rfind(c.out, 0), 0u) << r.err;
    }
  }
}

// A pipe has no end to wait for: it is refused at once, writer or none.
TEST_F(ImportHostile, PipesAreRefusedWithoutWaiting) {
  VipsImage* good = Small(3, VIPS_INTERPRETATION_sRGB);
  WriteFile(dir_ / "good.png", Saved(good, ".png"));
  g_object_unref(good);
  ASSERT_EQ(mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  const auto began = std::chrono::steady_clock::now();
  const RunResult r = Import({"good.png", "pipe.png"});
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "qvelor-import: pipe.png: is not a regular file\n");
  EXPECT_FALSE(fs::exists(dir_ / "GOOD.BMP"));
}

}  // namespace
