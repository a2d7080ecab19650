// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets, one folder per target below the given folder:
//   qv_fuzz_seeds OUTPUT_FOLDER
// Pictures and projects come from the program's own writers; the other seeds spell out the
// inputs each target decodes. The same build always writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vips/vips.h>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/project_file.h"
#include "platform/dos/dos_files.h"
#include "platform/screen/png_writer.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"

namespace {

namespace fs = std::filesystem;

// Runs one seed writer per fuzz target, each into a folder of its own, and gathers all bytes as
// strings that Write puts on disk. BMP seeds go through the DOS file layer instead, so drive D
// must point at the output folder before BmpSeed runs; ReadBack then fetches the result by its
// host path. The writers run in table order and share App, the host settings and the screen, so
// each sets up what it needs first. Failed collects write errors, so that one bad seed does not
// stop the rest but still changes the exit status.
bool Failed = false;

// Replaces any earlier file. A failed open leaves the stream in its error state, so the one check
// after writing covers that too.
void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "qv_fuzz_seeds: cannot write %s\n", file.c_str());
    Failed = true;
  }
}

// A file that cannot be opened reads as an empty string, which the callers' substr(0, n) accepts.
std::string ReadBack(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// ---- BMP: pictures the program writes, one cut short, one with a palette -----------------

void BmpSeed(const std::string& dosName, int width, int height) {
  BmpFile bmp;
  bmp.Width = static_cast<uint16_t>(width);
  bmp.Height = static_cast<uint16_t>(height);
  bmp.BitCount = 24;
  if (!BmpCreate(bmp, dosName)) {
    std::fprintf(stderr, "qv_fuzz_seeds: cannot create %s\n", dosName.c_str());
    Failed = true;
    // Without a created file there is nothing to write rows to or finish.
    return;
  }
  // Three bytes a pixel and no padding: the widths used here, 4, 12 and 16, give rows of 12, 36
  // and 48 bytes, already multiples of four.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // BmpWriteRow is given row numbers from 1 to height.
  for (int y = 1; y <= height; ++y) {
    // Wraps at 256, so bytes differ along a row and between neighbouring rows: i = 40, y = 2 gives
    // 280 + 26 = 306, stored as 50.
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 13);
    if (!BmpWriteRow(bmp, y, row.data())) Failed = true;
  }
  if (!BmpFinish(bmp)) {
    std::fprintf(stderr, "qv_fuzz_seeds: cannot finish %s\n", dosName.c_str());
    Failed = true;
  }
}

// Appends the low byte first; 1078 (0x436) in 4 bytes becomes 36 04 00 00. The count must not
// exceed 4, since a shift by 32 is undefined for this type.
void LittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// An 8-bit picture with a 256-entry palette: the loader must refuse it, not read it as 24-bit.
std::string PalettePicture() {
  // The pixels start after 14 + 40 header bytes and 1024 palette bytes, at 1078; with 8 x 2 pixels
  // of one byte the file is 1094 bytes long.
  const uint32_t width = 8, height = 2, palette = 256 * 4, data = 54 + palette;
  std::string b = "BM";
  LittleEndian(b, data + width * height, 4);
  LittleEndian(b, 0, 4);
  LittleEndian(b, data, 4);
  LittleEndian(b, 40, 4);
  LittleEndian(b, width, 4);
  LittleEndian(b, height, 4);
  LittleEndian(b, 1, 2);
  LittleEndian(b, 8, 2);
  // Compression, image size, two resolutions and two colour counts. Zero colours used means the
  // full 256 entries at 8 bits.
  for (int i = 0; i < 6; ++i) LittleEndian(b, 0, 4);
  // Grey entries of blue, green, red and a zero byte: entry 5 is 05 05 05 00.
  for (uint32_t i = 0; i < 256; ++i) LittleEndian(b, i * 0x010101u, 4);
  b += std::string(width * height, '\x05');
  return b;
}

void BmpSeeds(const fs::path& folder) {
  HostSettings s = Settings();
  s.driveFolders['D' - 'A'] = folder.string();
  OverrideSettings(s);
  DosFilesInit();
  BmpSeed("D:\\P4X2.BMP", 4, 2);
  BmpSeed("D:\\P16X8.BMP", 16, 8);
  BmpSeed("D:\\P12X3.BMP", 12, 3);
  // Needs P16X8.BMP written above. Its pixels alone take 16 * 8 * 3 = 384 bytes, so a 70-byte cut
  // ends inside them.
  Write(folder / "SHORT.BMP", ReadBack(folder / "P16X8.BMP").substr(0, 70));
  Write(folder / "PAL8.BMP", PalettePicture());
}

// ---- Projects: the program's encoder over a few arrangements ------------------------------

void ProjectSeeds(const fs::path& folder) {
  // Starts from defaults; the later projects build on the same App, so twelve.qvx keeps the scale
  // and blends set for two.qvx.
  App = AppState{};
  App.images[1].fileName = "C:\\PICS\\FACE.BMP";
  App.images[2].fileName = "C:\\PICS\\CAT.BMP";
  Write(folder / "none.qvx", Bytes(EncodeProject(App)));

  // The smallest frame count the project target accepts; 100 below is the largest. The blends 0
  // and 1 are likewise the ends of their range.
  App.frameCount = 3;
  App.displayScale = 2;
  App.startBlend = 0.0L;
  App.endBlend = 1.0L;
  // Points are numbered from 1, so entry 0 is left alone.
  App.pointCount = 2;
  App.points[1] = ControlPoint{10, 20, 30, 40, 0.0f, 1.0f, 20};
  App.points[2] = ControlPoint{300, 200, 5, 7, 0.25f, 0.75f, 32767};
  Write(folder / "two.qvx", Bytes(EncodeProject(App)));

  App.frameCount = 100;
  App.images[1].fileName = "D:\\LONGNA~1.BMP";
  App.images[2].fileName = "E:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\LAST.BMP";
  App.pointCount = 12;
  // Overwrites points 1 and 2 as well. The values run past a 640 x 480 picture on purpose of
  // range: i = 12 gives -12, 480, 639, 467.
  for (int i = 1; i <= 12; ++i)
    App.points[i] = ControlPoint{static_cast<int16_t>(-i), static_cast<int16_t>(i * 40), static_cast<int16_t>(639),
                                 static_cast<int16_t>(479 - i), 0.5f, 0.5f, static_cast<int16_t>(i)};
  Write(folder / "twelve.qvx", Bytes(EncodeProject(App)));
  App = AppState{};
}

// ---- Scripts --------------------------------------------------------------------------

void ScriptSeeds(const fs::path& folder) {
  Write(folder / "example.txt",
        "click 165 12\nwait 50\nkey Backspace Backspace Backspace\ntype FACE.BMP\nkey Enter\n"
        "# a comment\n\nclick 160 130 right\nkey Enter\nwait 50\nsnap computed.png\n");
  // Carriage returns before each line feed, with limits the script target checks: 15 type-ahead
  // keys and a wait of 3600000 ms.
  Write(folder / "every.txt",
        "move 1 2\r\ndown\r\nup right\r\nclick\r\nclick 3 4 left\r\nkey shift+Tab ctrl+Home alt+x raw:1B:01\r\n"
        "key kp8 shift+kp8 kpEnter kp+ F12 \xc3\xa4 #\r\ntype M\xc3\xbcller \\ 1.BMP\r\n"
        "typeahead a b c d e f g h i j k l m n o\r\nwait 3600000\r\nsnap a.png\r\n");
  Write(folder / "bad.txt", "move 1\nkey nokey\n");
}

// ---- Help viewer: key count, scroll keys, then the file --------------------------------

void HelpSeeds(const fs::path& folder) {
  std::string lines;
  // Lengths run from 1 to 70 (n = 23), so some lines are wider than the target's 60-column text
  // area.
  for (int n = 0; n < 40; ++n) lines += std::string(static_cast<size_t>(n * 3 % 70 + 1), 'A' + n % 26) + "\r\n";
  // Four keys: 3 picks Page Down three times, then 1 picks Page Up. Forty lines leave a last top
  // line of 25.
  Write(folder / "forty.bin", std::string("\x04\x03\x03\x03\x01", 5) + lines);
  Write(folder / "bare.bin", std::string("\x02\x02\x02", 3) + std::string(300, '\r'));
  // The explicit length 2 keeps the zero byte, which would otherwise end the literal; it is the
  // key Up, pressed at the top.
  Write(folder / "control.bin", std::string("\x01\x00", 2) + std::string(90, 'X') + "\t\x01\x1b[2J\n\r\xdb\xb0\xff");
  // Asks for five keys with no bytes left; the target lowers the count to 0 and the help file is
  // empty.
  Write(folder / "empty.bin", std::string(1, '\x05'));
}

// ---- DOS paths: operation, path length, path ---------------------------------------------

std::string Op(uint8_t op, const std::string& path) {
  // The length takes one byte, so a path may have at most 255 bytes.
  return std::string(1, static_cast<char>(op)) + static_cast<char>(path.size()) + path;
}

void DosPathSeeds(const fs::path& folder) {
  // 0 resolve, 1 folder, 2 change directory, 3 + 7 * n select drive n, 4 and 5 search, 6 open
  Write(folder / "aliases.bin", Op(4, "*.*") + Op(5, "*.*") + Op(6, "LONGNA~1.BMP") + Op(6, "LONGNA~2.BMP") +
                                    Op(6, "\x81MLAUT.TXT") + Op(0, "ANOTHE~1\\X.QVX") + Op(5, "ANOTHE~1\\*.*"));
  // Goes two folders down, then asks for four up, past the root.
  Write(folder / "dots.bin", Op(2, "SUB\\INNER") + Op(2, "..\\..\\..\\..") + Op(1, "\\SUB\\.\\INNER\\..") +
                                 Op(0, "..\\FACE.BMP") + Op(2, "TOSUB") + Op(5, "..\\*.*") + Op(6, "D:\\.\\cat.bmp"));
  // 3 + 7 * 5 = 38 leaves 3 when divided by 7, with the drive number 5 as quotient; its empty path
  // adds only a zero length.
  Write(folder / "drives.bin", Op(3 + 7 * 5, "") + Op(2, "PICS") + Op(4, "*.BMP") + Op(6, "D:FACE.BMP") +
                                   Op(3 + 7 * 4, "") + Op(6, "E:CAT.BMP") + Op(1, "Q:\\") + Op(3 + 7 * 3, "") +
                                   Op(4, "?????.*"));
  Write(folder / "wild.bin", Op(4, "P*.B?P") + Op(4, "*.") + Op(5, "*") + Op(4, "a.b.c") + Op(6, "TRAIL") +
                                 Op(4, "DANGLING") + Op(0, "face.bmp   ") + Op(6, "/sub/deep.bmp"));
}

// ---- File selector: mode, then actions of three bytes --------------------------------------

std::string Act(uint8_t op, uint8_t a, uint8_t b) { return {static_cast<char>(op), static_cast<char>(a), static_cast<char>(b)}; }

// The target scales a by 320 / 256 and b by 200 / 256, so Act(4, 200, 110) double-clicks at (250,
// 85). Bit 0 of the mode byte asks for an existing file, bit 1 for qvx instead of bmp.
void SelectorSeeds(const fs::path& folder) {
  const std::string clear = Act(9, 0, 0);
  // op 2 types the name numbered a * 320 / 256 in the target's list: 1 "E:", 15 "D:\SUB\INNER\..\DEEP.BMP"
  Write(folder / "typed.bin", std::string(1, '\x01') + clear + Act(2, 15, 0) + Act(0, 0, 0));
  Write(folder / "drive.bin", std::string(1, '\x01') + clear + Act(2, 1, 0) + Act(0, 0, 0) + Act(8, 0, 40) +
                                  Act(3, 40, 90) + Act(4, 40, 90));
  // Lists: the file list at (17, 42), the folder list at (169, 60); rows of 9 pixels.
  Write(folder / "lists.bin", std::string(1, '\x00') + Act(0, 1, 0) + Act(0, 8, 0) + Act(0, 8, 0) +
                                  Act(0, 11, 0) + Act(4, 40, 80) + Act(5, 150, 100) + Act(3, 200, 110) +
                                  Act(4, 200, 110));
  // Mode 2 lets the name be new. Act(1, 0, 65) scales 65 to 50 and types character 32 + 50 = 82,
  // "R".
  Write(folder / "new.bin", std::string(1, '\x02') + clear + Act(2, 18, 0) + Act(0, 0, 0) + Act(6, 30, 40) +
                                Act(1, 0, 65) + Act(0, 7, 0));
}

// ---- Picture import: the fit byte, then a picture file ----------------------------------

// A PNG of 8 x 6 pixels from the program's own snapshot writer.
std::string SmallPng(const fs::path& scratch) {
  ResetTrueColorSurface(8, 6);
  ScreenState& screen = Screen();
  screen.mode = ScreenMode::TrueColor;
  // Fills the surface by its own size, whatever it holds beyond the 48 visible pixels.
  for (size_t i = 0; i < screen.trueColor.size(); ++i) screen.trueColor[i] = static_cast<uint32_t>(i * 0x0A1B2Cu);
  if (!WriteScreenPng(scratch.string())) {
    std::fprintf(stderr, "qv_fuzz_seeds: cannot write %s\n", scratch.c_str());
    Failed = true;
  }
  std::string png = ReadBack(scratch);
  // The bare PNG must not stay in the corpus: the target would take its first byte as the fit
  // byte.
  fs::remove(scratch);
  return png;
}

// A picture in one of the formats libvips writes, as its writer makes it: suffix and options
// in libvips' own notation, which only this generator ever parses.
std::string VipsSeed(const char* format) {
  const int width = 12, height = 9, bands = 3;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bands);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + i / 5);
  VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
  image->Type = VIPS_INTERPRETATION_sRGB;
  void* buffer = nullptr;
  size_t size = 0;
  const int failed = vips_image_write_to_buffer(image, format, &buffer, &size, nullptr);
  g_object_unref(image);
  if (failed != 0) {
    std::fprintf(stderr, "qv_fuzz_seeds: libvips cannot write %s: %s\n", format, vips_error_buffer());
    Failed = true;
    return "";
  }
  std::string bytes(static_cast<const char*>(buffer), size);
  g_free(buffer);
  return bytes;
}

// JPEG (baseline and progressive), WebP (lossy and lossless), TIFF and GIF: each decoder the
// tool opens, so that the fuzzer starts inside every one of them.
void OtherFormatSeeds(const fs::path& folder) {
  static const bool started = VIPS_INIT("qv_fuzz_seeds") == 0;
  if (!started) {
    std::fprintf(stderr, "qv_fuzz_seeds: libvips does not start\n");
    Failed = true;
    return;
  }
  const struct {
    const char* file;
    char fit;
    const char* format;
  } seeds[] = {{"jpeg.bin", '\x23', ".jpg[strip]"},
               {"jpeg-progressive.bin", '\x91', ".jpg[interlace,strip]"},
               {"webp.bin", '\x23', ".webp[strip]"},
               {"webp-lossless.bin", '\x91', ".webp[lossless,strip]"},
               {"tiff.bin", '\x23', ".tif[compression=deflate]"},
               {"gif.bin", '\x91', ".gif"}};
  for (const auto& seed : seeds) Write(folder / seed.file, std::string(1, seed.fit) + VipsSeed(seed.format));
}

// Bit 7 pads instead of cropping; the low bits choose the size fitted to.
void ImportSeeds(const fs::path& folder) {
  const std::string png = SmallPng(folder / "scratch.png");
  Write(folder / "png-pad.bin", std::string(1, '\x91') + png);
  Write(folder / "png-crop.bin", std::string(1, '\x23') + png);
  Write(folder / "png-short.bin", std::string(1, '\x00') + png.substr(0, 40));
  HostSettings s = Settings();
  s.driveFolders['D' - 'A'] = folder.string();
  OverrideSettings(s);
  DosFilesInit();
  BmpSeed("D:\\SCRATCH.BMP", 12, 5);
  Write(folder / "bmp-crop.bin", std::string(1, '\x13') + ReadBack(folder / "SCRATCH.BMP"));
  fs::remove(folder / "SCRATCH.BMP");
  OtherFormatSeeds(folder);
}

// The file-path loader reads the same inputs as the one from memory.
void ImportFileSeeds(const fs::path& folder) { ImportSeeds(folder); }

// ---- Command lines: arguments joined by NUL, usable lines and refused ones ----------------

void CommandLineSeed(const fs::path& file, const std::vector<std::string>& args) {
  std::string bytes;
  for (size_t i = 0; i < args.size(); ++i) bytes += (i == 0 ? "" : std::string(1, '\0')) + args[i];
  Write(file, bytes);
}

void RenderOptionsSeeds(const fs::path& folder) {
  CommandLineSeed(folder / "frames.bin", {"P.QVX", "-o", "out", "--name", "morph", "--first", "2", "--last", "9"});
  CommandLineSeed(folder / "exports.bin", {"P.QVX", "--gif", "a.gif", "--delay", "80", "--video", "a.mp4", "--video",
                                           "b.webm", "--fps", "25", "--sheet", "s.png", "--threads", "4", "--quiet"});
  CommandLineSeed(folder / "png.bin", {"--format", "png", "P.QVX", "--verbose"});
  CommandLineSeed(folder / "sharing.bin", {"P.QVX", "--video", "a.WEBP", "--video", "a.apng", "--video", "a.avif",
                                           "--hold", "500", "--order", "forward", "--size", "320x240"});
  CommandLineSeed(folder / "scale.bin", {"P.QVX", "--gif", "a.gif", "--scale", "50", "--size", "1X65535", "--hold",
                                         "60000", "--order", "pingpong"});
  CommandLineSeed(folder / "refused.bin", {"P.QVX", "--gif", "a.gif", "--sheet", "./a.gif", "--threads", "0"});
  CommandLineSeed(folder / "help.bin", {"--help"});
}

void ImportOptionsSeeds(const fs::path& folder) {
  CommandLineSeed(folder / "names.bin", {"a.jpg", "b.png", "-o", "pics", "--names", "face,cat", "--project", "morph"});
  CommandLineSeed(folder / "size.bin", {"a.jpg", "b.png", "--size", "640x480", "--fit", "pad", "--force", "--quiet"});
  CommandLineSeed(folder / "refused.bin", {"a.jpg", "--size", "641x480", "--names", "a,a"});
  CommandLineSeed(folder / "help.bin", {"--help"});
}

void SettingsSeeds(const fs::path& folder) {
  Write(folder / "all.txt", "XMS_KB=4096\nSCALE=3\nNO_MOUSE=1\nLANG=en\nDRIVE_D=/tmp\nFAIL_WRITES=bytes:1000\n");
  Write(folder / "edges.txt", "QVELOR_XMS_KB=4194304\nQVELOR_SCALE=65\nQVELOR_FAIL_WRITES=commit:1\n");
  Write(folder / "refused.txt", "XMS_KB=-1\nSCALE=-3\nFAIL_WRITES=slow:\n");
  Write(folder / "control.txt", "XMS_KB=\x1b[2J\nFAIL_WRITES=create:99999999999999999999\n");
}

// A record is the owner's process id, its start in clock ticks, the boot's id and the pid
// namespace; these owners are all gone or never were.
void OwnerRecordSeeds(const fs::path& folder) {
  Write(folder / "other-boot.txt", "4242 123456 00000000-0000-0000-0000-000000000000 pid:[4026531836]\n");
  Write(folder / "no-pid.txt", "0 1 2 3\n");
  Write(folder / "short.txt", "4242 123456\n");
  Write(folder / "huge-pid.txt", "99999999999999999999 1 boot pid:[1]\n");
}

// ---- Suggestion tool: a points text, or a command line -----------------------------------

void SuggestSeeds(const fs::path& folder) {
  Write(folder / "text.bin", std::string(1, '\x00') +
                                 "# sx sy ex ey radius t0 t1\n10 20 30 40 25 0.0000 1.0000\r\n\n"
                                 "319 239 0 0 80 0.2500 0.7500\n");
  Write(folder / "text-bad.bin", std::string(1, '\x00') + "1 2 3 4 5 0.6 0.5\n1 2\n");
  // The words of a command line, each after a zero byte but the first.
  auto line = [](std::vector<std::string> words) {
    std::string out(1, '\x01');
    for (size_t i = 0; i < words.size(); ++i) out += (i > 0 ? std::string(1, '\0') : "") + words[i];
    return out;
  };
  Write(folder / "args.bin", line({"P.QVX", "--faces", "-o", "OUT.QVX", "--keep", "--max", "40", "--marks", "m.png"}));
  Write(folder / "args-text.bin", line({"P.QVX", "--from-text", "t.txt", "--text", "u.txt", "--quiet"}));
  Write(folder / "args-bad.bin", line({"--features", "--flow", "--anchored", "P.QVX", "--max"}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out = argv[1];
  struct Target {
    const char* name;
    void (*write)(const fs::path&);
  } targets[] = {{"bmp", BmpSeeds},         {"project", ProjectSeeds},       {"script", ScriptSeeds},
                 {"help", HelpSeeds},       {"dos_paths", DosPathSeeds},     {"selector", SelectorSeeds},
                 {"import", ImportSeeds},   {"import_file", ImportFileSeeds}, {"render_options", RenderOptionsSeeds},
                 {"import_options", ImportOptionsSeeds}, {"settings", SettingsSeeds},
                 {"owner_record", OwnerRecordSeeds}, {"suggest", SuggestSeeds}};
  for (const Target& t : targets) {
    std::error_code error;
    fs::create_directories(out / t.name, error);
    if (error) {
      std::fprintf(stderr, "qv_fuzz_seeds: cannot make %s\n", (out / t.name).c_str());
      return 1;
    }
    t.write(out / t.name);
  }
  return Failed ? 1 : 0;
}
