// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-render as a whole process: its files, messages and exit codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "morph/compute.h"
#include "morph_fixture.h"
#include "render_fixture.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/host/headless_test.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace render_test;
using morph_test::MakePoint;

// Runs the renderer as a child process and judges it by its exit status, what it prints and the
// files it leaves. SetUp gives each test its own folder with two patterned pictures and an empty
// output folder; a test then writes a project there and starts the tool through Render, RenderArgs
// or RunCommand. The statuses keep two kinds of failure apart: 2 for a command line that cannot be
// carried out, 1 for input or output that fails. Two tests check the pixels against a second
// source: ComputeSequence called in this process, which works on the global App, and the full
// program driven by a script. The last test measures peak memory and depends on the order of its
// runs.
class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    out_ = dir_ / "out";
    fs::create_directory(out_);
    WriteFile(dir_ / "START.BMP", PatternBmp(1, Width, Height));
    WriteFile(dir_ / "END.BMP", PatternBmp(2, Width, Height));
  }

  // Rewrites demo.qvx on each call, so a test may render several projects in turn. The fixed
  // arguments go in front of the caller's, which therefore only add options. The output folder is
  // not emptied here: frames of an earlier call stay unless the test removes them or uses another
  // base name.
  RunResult Render(const Project& project, std::vector<std::string> args = {}) {
    WriteFile(dir_ / "demo.qvx", ProjectBytes(project));
    args.insert(args.begin(), {QVELOR_RENDER_BINARY, (dir_ / "demo.qvx").string(), "-o", out_.string()});
    return RunCommand(args, {}, dir_.string());
  }

  // For command lines that Render cannot express: no project, two projects, or no -o. Nothing is
  // added but the program's name, so the caller must have written any file it mentions.
  RunResult RenderArgs(const std::vector<std::string>& args) {
    std::vector<std::string> line = {QVELOR_RENDER_BINARY};
    line.insert(line.end(), args.begin(), args.end());
    return RunCommand(line, {}, dir_.string());
  }

  Bytes Frame(const std::string& name) { return ReadFile(out_ / name); }

  // The width is a multiple of 4, as the tool demands of its pictures, and a row of 64 * 3 = 192
  // bytes needs no padding at full size.
  static constexpr int Width = 64;
  static constexpr int Height = 40;
  fs::path dir_;
  fs::path out_;
};

// Divisor 3 makes frames of 21 x 13: rows of 63 bytes, padded to 64 in the file.
TEST_F(RenderTool, WritesEveryFrameAsTheProgramStoresIt) {
  for (int divisor : {1, 3}) {
    SCOPED_TRACE("divisor " + std::to_string(divisor));
    // Without this the second round could find frames of the first and take them for its own.
    fs::remove_all(out_);
    fs::create_directory(out_);
    Project project;
    project.displayScale = divisor;
    const RunResult r = Render(project);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");

    // The same sequence computed by the program's own command, from the same pictures.
    morph_test::ResetApp();
    morph_test::OpenScreen();
    morph_test::LoadPatternPair(Width, Height, static_cast<uint8_t>(divisor));
    morph_test::SetPoints(project.points);
    // App.points counts from 1, project.points from 0. The frames are compared byte for byte, so
    // the values here must be rounded as in the file: 0.33333 becomes 3333.3 + 0.5, cut to 3333,
    // and then 0.3333.
    for (int i = 1; i <= 3; ++i) {  // as the file keeps them: ten-thousandths
      const ControlPoint& p = project.points[i - 1];
      App.points[i].startTransl = static_cast<float>(static_cast<int>(p.startTransl * 10000 + 0.5f) / 10000.0L);
      App.points[i].endTransl = static_cast<float>(static_cast<int>(p.endTransl * 10000 + 0.5f) / 10000.0L);
    }
    // Must equal the frame count of a default Project, since the in-between frames depend on it.
    App.frameCount = 8;
    HostStartHeadlessForTest("", "");
    ComputeSequence();
    ASSERT_TRUE(App.framesComputed);

    const int fw = App.frameWidth, fh = App.frameHeight;
    // Rounds the row length up to a multiple of 4: 21 pixels give 63 + 3 = 66, cut to 64; 64
    // pixels give 195, cut to 192.
    const uint32_t stride = (static_cast<uint32_t>(fw) * 3 + 3) & ~3u;
    for (int k = 1; k <= 8; ++k) {
      const std::string name = std::string("frame0") + std::to_string(k) + ".bmp";
      const Bytes file = Frame(name);
      // An ASSERT, because the checks below index into the file up to this size: 54 + 192 * 40 =
      // 7734 bytes for divisor 1, 54 + 64 * 13 = 886 for divisor 3.
      ASSERT_EQ(file.size(), 54u + stride * fh) << name;
      EXPECT_EQ(file[0], 'B');
      EXPECT_EQ(file[1], 'M');
      // The BMP header fields in file order: file size, offset of the pixels, size of the info
      // header, width, height and bits per pixel. A positive height means that the rows are stored
      // bottom up.
      EXPECT_EQ(GetLe(file, 2, 4), file.size());
      EXPECT_EQ(GetLe(file, 10, 4), 54u);
      EXPECT_EQ(GetLe(file, 14, 4), 40u);
      EXPECT_EQ(GetLe(file, 18, 4), static_cast<uint32_t>(fw));
      EXPECT_EQ(GetLe(file, 22, 4), static_cast<uint32_t>(fh));
      EXPECT_EQ(GetLe(file, 28, 2), 24u);
      const Bytes stored = morph_test::StoredFrame(k);
      for (int row = 0; row < fh; ++row) {
        // The top row is the last one in the file: with 13 rows of 64 bytes, row 0 starts at 54 +
        // 12 * 64 = 822.
        const size_t line = 54 + static_cast<size_t>(fh - 1 - row) * stride;
        for (int x = 0; x < fw; ++x) {
          // The stored frame runs top down with four bytes a pixel and no padding. Only the first
          // three, the colours, have a counterpart in the file.
          const size_t from = (static_cast<size_t>(row) * fw + x) * 4;
          ASSERT_TRUE(std::memcmp(&file[line + 3 * x], &stored[from], 3) == 0)
              << name << " " << x << ", " << row;
        }
        // At 21 pixels this checks the single byte 63 of each row; at 64 pixels the loop does not
        // run.
        for (size_t pad = static_cast<size_t>(fw) * 3; pad < stride; ++pad)
          ASSERT_EQ(file[line + pad], 0) << name << " padding of row " << row;
      }
    }
  }
}

// The first and the last frame must be the two pictures unchanged, however the points move the
// frames between. The comparison starts at byte 54 because only the pixels have to agree, not the
// headers.
TEST_F(RenderTool, KeyFramesCarryTheSourcePixels) {
  const RunResult r = Render(Project{});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Bytes start = ReadFile(dir_ / "START.BMP");
  const Bytes end = ReadFile(dir_ / "END.BMP");
  EXPECT_TRUE(std::equal(start.begin() + 54, start.end(), Frame("frame01.bmp").begin() + 54));
  EXPECT_TRUE(std::equal(end.begin() + 54, end.end(), Frame("frame08.bmp").begin() + 54));
}

// Both runs write into the same folder, so the base names keep the two sets apart. Any dependence
// on how the work is split among threads would show as a differing byte.
TEST_F(RenderTool, OneThreadAndAllThreadsWriteTheSameFiles) {
  Project project;
  project.frameCount = 5;
  ASSERT_EQ(Render(project, {"--threads", "1", "--name", "one"}).exitCode, 0);
  ASSERT_EQ(Render(project, {"--name", "all"}).exitCode, 0);
  for (int k = 1; k <= 5; ++k) {
    const std::string n = "0" + std::to_string(k) + ".bmp";
    EXPECT_EQ(Frame("one" + n), Frame("all" + n)) << "frame " << k;
  }
}

// Exports that keep much memory get a computation of the frames each: what they write must not
// depend on which others share the run, nor may the frame files.
TEST_F(RenderTool, ExportsAreTheSameAloneAndTogether) {
  Project project;
  project.frameCount = 6;
  ASSERT_EQ(Render(project, {"--name", "alone"}).exitCode, 0);
  ASSERT_EQ(Render(project, {"--gif", "alone.gif"}).exitCode, 0);
  ASSERT_EQ(Render(project, {"--sheet", "alone.png"}).exitCode, 0);
  const RunResult r = Render(project, {"--name", "all", "--gif", "all.gif", "--sheet", "all.png", "--gif-palette",
                                       "global", "--threads", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "alone.gif"), ReadFile(dir_ / "all.gif"));
  EXPECT_EQ(ReadFile(dir_ / "alone.png"), ReadFile(dir_ / "all.png"));
  for (int k = 1; k <= 6; ++k) {
    const std::string n = "0" + std::to_string(k) + ".bmp";
    EXPECT_EQ(Frame("alone" + n), Frame("all" + n)) << "frame " << k;
  }
}

// The range 9 to 10 crosses from a padded number to a full one, and frame 100 takes a third digit.
// With the five letters of the default base name, that just fills the eight characters of a DOS
// name.
TEST_F(RenderTool, WritesTheChosenRangeUnderTheChosenName) {
  Project project;
  project.frameCount = 100;
  const RunResult r = Render(project, {"--first", "9", "--last", "10", "--name", "mo"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(out_ / "mo09.bmp"));
  EXPECT_TRUE(fs::exists(out_ / "mo10.bmp"));
  // Counted before the second run adds its file: exactly the two frames asked for, and nothing
  // else left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 2);
  // With --last left out the range runs to the project's last frame. --verbose names the file on
  // standard output, which stays empty in a plain run.
  const RunResult last = Render(project, {"--first", "100", "--verbose"});
  ASSERT_EQ(last.exitCode, 0) << last.err;
  EXPECT_TRUE(fs::exists(out_ / "frame100.bmp"));
  EXPECT_NE(last.out.find("frame100.bmp"), std::string::npos);
}

TEST_F(RenderTool, HelpExplainsTheCommandLine) {
  const RunResult r = RenderArgs({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word : {"usage: qvelor-render", "--first", "--last", "--threads", "--name", "--quiet", "-o DIR"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  // --version answers alone, as --help does, with no project given.
  const RunResult version = RenderArgs({"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_TRUE(std::regex_match(version.out, std::regex("qvelor-render \\(Quintavelorn\\) [0-9]+\\.[0-9]+\n")))
      << version.out;
}

// The message is a part of the expected text; it is searched for anywhere in the error output.
struct UsageCase {
  const char* what;
  std::vector<std::string> args;
  const char* message;
};

TEST_F(RenderTool, UsageErrorsEndWithStatusTwo) {
  WriteFile(dir_ / "demo.qvx", ProjectBytes(Project{}));
  const std::string qvx = (dir_ / "demo.qvx").string();
  const UsageCase cases[] = {
      {"no project", {}, "no project file given"},
      {"unknown option", {qvx, "--fast"}, "unknown option --fast"},
      {"no value", {qvx, "--first"}, "--first needs a value"},
      {"zero threads", {qvx, "--threads", "0"}, "--threads 0"},
      {"threads not a number", {qvx, "--threads", "many"}, "--threads many"},
      {"frame 0", {qvx, "--first", "0"}, "--first 0"},
      {"long base name", {qvx, "--name", "toolong"}, "--name toolong"},
      {"base name with a dot", {qvx, "--name", "a.b"}, "--name a.b"},
      {"range backwards", {qvx, "--first", "5", "--last", "3"}, "--first 5 is after --last 3"},
      {"two projects", {qvx, qvx}, "only one project"},
      {"unknown GIF palette", {qvx, "--gif", "a.gif", "--gif-palette", "local"}, "--gif-palette local: global or per-frame"},
      {"beyond the project's frames", {qvx, "-o", out_.string(), "--last", "9"}, "has 8 frames"},
  };
  for (const UsageCase& c : cases) {
    const RunResult r = RenderArgs(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
}

// Six characters and three digits make nine. Cut to eight, abcdef100 would become abcdef10, the
// name of frame 10, so the run must be refused before it writes anything under that name.
TEST_F(RenderTool, ASixCharacterNameCannotReachFrame100) {
  Project project;
  project.frameCount = 100;
  const RunResult r = Render(project, {"--first", "100", "--name", "abcdef"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("exceed 8 characters"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out_ / "abcdef10.bmp"));
}

// When file is null no picture is written and bytes is ignored; the project then fails by the
// names it holds.
struct RefusalCase {
  const char* what;
  Project project;
  const char* file;  // a picture to put beside the project, or nothing
  Bytes bytes;
  const char* message;
};

TEST_F(RenderTool, RefusalsNameTheFileAndTheRule) {
  Project missing;
  missing.endName = "C:\\NOWHERE\\GONE.BMP";
  Project eightBit;
  eightBit.startName = "GREY.BMP";
  Project narrow;
  narrow.endName = "ODD.BMP";
  Project otherSize;
  otherSize.endName = "SMALL.BMP";
  Project noImage;
  noImage.startName = "";
  Project wide;
  wide.endName = "WIDE.BMP";
  Project tall;
  tall.startName = "TALL.BMP";
  Project notBmp;
  notBmp.endName = "TEXT.BMP";
  const RefusalCase cases[] = {
      {"a missing picture", missing, nullptr, {},
       "end image C:\\NOWHERE\\GONE.BMP: the file cannot be opened, and there is no GONE.BMP in"},
      {"an 8-bit picture", eightBit, "GREY.BMP", PatternBmp(1, Width, Height, 8),
       "start image GREY.BMP: not a 24-bit true-colour bitmap"},
      {"a width that is no multiple of 4", narrow, "ODD.BMP", PatternBmp(2, 30, Height),
       "the width is not a multiple of 4"},
      {"pictures of two sizes", otherSize, "SMALL.BMP", PatternBmp(2, 32, 20),
       "not the same size as the start image"},
      {"no start image named", noImage, nullptr, {}, "the project names no start image"},
      {"wider than 640", wide, "WIDE.BMP", PatternBmp(2, 644, 2), "end image WIDE.BMP: wider than 640 pixels"},
      {"taller than 480", tall, "TALL.BMP", PatternBmp(1, 4, 481), "start image TALL.BMP: taller than the screen"},
      {"not a bitmap", notBmp, "TEXT.BMP", Bytes(100, 'x'), "end image TEXT.BMP: not a BMP file"},
  };
  for (const RefusalCase& c : cases) {
    if (c.file != nullptr) WriteFile(dir_ / c.file, c.bytes);
    const RunResult r = Render(c.project);
    EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // The output folder is shared by all cases, so a single file written by one refused project
    // would fail this check from then on.
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 0) << c.what;
  }
}

// Each case but the last two starts from a complete project or from plain filler. Dropping one
// final byte must be enough for a refusal, and so must a 2 in byte 12, which is set in a copy so
// that the complete project stays as it was.
TEST_F(RenderTool, BrokenProjectsAreRefused) {
  Bytes whole = ProjectBytes(Project{});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"a file that ends early", Bytes(whole.begin(), whole.end() - 1), "ends before its last field"},
      {"not a project", Bytes(40, 'x'), "not a project file"},
      {"a newer version", [&] { Bytes b = whole; b[12] = 2; return b; }(), "newer version"},
      {"an empty file", Bytes{}, "not a project file"},
  };
  for (const Case& c : cases) {
    WriteFile(dir_ / "broken.qvx", c.bytes);
    const RunResult r = RenderArgs({(dir_ / "broken.qvx").string(), "-o", out_.string()});
    EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
  const RunResult none = RenderArgs({(dir_ / "none.qvx").string()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no such file"), std::string::npos) << none.err;
  // broken.qvx is still the empty file of the last case, which would be refused as well. The
  // message expected is the one about the folder, so a missing output folder has to be reported
  // even then.
  const RunResult noFolder = RenderArgs({(dir_ / "broken.qvx").string(), "-o", (dir_ / "nope").string()});
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_NE(noFolder.err.find("no such folder"), std::string::npos) << noFolder.err;
}

// The program offers no computation for these; the tool must not write a sequence of them.
TEST_F(RenderTool, ProjectsWithNothingToComputeAreRefused) {
  // Each project is a default one with a single change, so that change alone causes the refusal.
  // 251 is the smallest count beyond the limit of 250, and all the points are then dropped rather
  // than just the last.
  Project noPoints;
  noPoints.points.clear();
  Project tooManyPoints;  // more than 250: the reader takes none
  tooManyPoints.points.assign(251, MakePoint(20, 20, 30, 26, 15));
  Project tinyFrames;
  tinyFrames.displayScale = 41;  // 64 x 40 pictures give frames of 1 x 0
  const struct {
    const char* what;
    Project project;
    const char* message;
  } cases[] = {
      {"no points", noPoints, "no control points"},
      {"251 points", tooManyPoints, "no control points"},
      {"a divisor beyond the picture", tinyFrames, "the size divisor 41 leaves no pixel of the 64 x 40 images"},
  };
  for (const auto& c : cases) {
    const RunResult r = Render(c.project);
    EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 0) << c.what;
  }
}

// A folder in the way of frame 3 (root ignores read-only folders, a folder in place of the file
// stops everyone): the frames before it stay, the message names the file and the reason. Frames
// are written several at once, so some after it may be there too, but only whole ones.
TEST_F(RenderTool, AFrameThatCannotBeCreatedIsReported) {
  fs::create_directory(out_ / "frame03.bmp");
  const RunResult r = Render(Project{});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot create " + (out_ / "frame03.bmp").string() + " (DOS error 5: access denied)"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(out_ / "frame02.bmp"));
  // Frame 2 serves as the measure of a whole file, because all frames of a run have the same
  // dimensions.
  const uintmax_t whole = fs::file_size(out_ / "frame02.bmp");
  for (const fs::directory_entry& entry : fs::directory_iterator(out_)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches only at the start of the name, so a temporary file under
    // another name is caught here.
    EXPECT_EQ(name.rfind("frame", 0), 0u) << "left behind: " << name;
    // This one is the folder made above, whose size says nothing about a frame.
    if (name != "frame03.bmp") {
      EXPECT_EQ(entry.file_size(), whole) << name;
    }
  }
}

// Files may not grow beyond 100 KB, so no 230 KB frame can be written.
TEST_F(RenderTool, AFullDiskIsReported) {
  Project project;
  WriteFile(dir_ / "demo.qvx", ProjectBytes(project));
  // These replace the small pictures from SetUp. A frame now takes 54 + 320 * 240 * 3 = 230454
  // bytes. They are written by the test itself, which the limit set in the shell below does not
  // touch.
  WriteFile(dir_ / "START.BMP", PatternBmp(1, 320, 240));
  WriteFile(dir_ / "END.BMP", PatternBmp(2, 320, 240));
  // Writing past the limit raises SIGXFSZ, which would kill the tool; ignored, it lets the write
  // fail with an error the tool can report. Both the ignored signal and the limit survive exec,
  // and since exec replaces the shell, the exit status is the tool's own.
  const std::string line = "trap '' XFSZ; ulimit -f 100; exec '" + std::string(QVELOR_RENDER_BINARY) +
                           "' '" + (dir_ / "demo.qvx").string() + "' -o '" + out_.string() + "'";
  const RunResult r = RunCommand({"/bin/sh", "-c", line}, {}, dir_.string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("frame01.bmp"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("disk full"), std::string::npos) << r.err;
  // Every frame is too large, and none is left half written, under its name or any other.
  EXPECT_TRUE(fs::is_empty(out_));
}

// Names come from the project file and the command line; none may reach the terminal raw.
TEST_F(RenderTool, NamesArePrintedSafely) {
  Project hostile;
  // The literal is split because a \x escape takes every hex digit that follows, and B and E are
  // hex digits. 0x9a is the U with umlaut in the DOS code page, so it must be printed as that
  // letter, while the escape character is spelled out.
  hostile.startName = "\x1b[2J\x9a" "BER.BMP";
  const RunResult fromProject = Render(hostile);
  EXPECT_EQ(fromProject.exitCode, 1);
  EXPECT_NE(fromProject.err.find("start image \\x1b[2JÜBER.BMP: the file cannot be opened"), std::string::npos)
      << fromProject.err;

  // This name comes from the host, not from a DOS code page: 0xff cannot occur in UTF-8 and must
  // be spelled out like the control characters. No such file is made, so the name appears in the
  // error message.
  const fs::path odd = dir_ / "o\x1b]0;x\x07\xff";
  const RunResult fromCommandLine = RenderArgs({odd.string()});
  EXPECT_EQ(fromCommandLine.exitCode, 1);
  EXPECT_NE(fromCommandLine.err.find("o\\x1b]0;x\\x07\\xff: no such file"), std::string::npos)
      << fromCommandLine.err;
  // Finding the spelled-out form does not rule out a raw byte elsewhere in the output, so both are
  // searched for in full.
  for (const RunResult* r : {&fromProject, &fromCommandLine}) {
    EXPECT_EQ(r->err.find('\x1b'), std::string::npos);
    EXPECT_EQ(r->err.find('\x07'), std::string::npos);
  }
}

// With C: mapped to a folder, the project beside it has no DOS path, as an output folder may not.
TEST_F(RenderTool, AProjectOutsideEveryDriveIsReportedSo) {
  // Only this subfolder becomes drive C:, and the project lies one level above it, where no DOS
  // path leads.
  fs::create_directory(dir_ / "c");
  WriteFile(dir_ / "demo.qvx", ProjectBytes(Project{}));
  const RunResult r = RunCommand({QVELOR_RENDER_BINARY, (dir_ / "demo.qvx").string()},
                                 {{"QVELOR_DRIVE_C", (dir_ / "c").string()}}, (dir_ / "c").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("demo.qvx: no DOS path leads there"), std::string::npos) << r.err;
}

TEST_F(RenderTool, AFailedStandardOutputIsAnError) {
  // Every write to /dev/full fails with "no space left on device". The help text is otherwise a
  // success, so status 1 can only come from the failed output.
  const std::string line = "exec '" + std::string(QVELOR_RENDER_BINARY) + "' --help >/dev/full";
  const RunResult r = RunCommand({"/bin/sh", "-c", line}, {}, dir_.string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("qvelor-render: write error on standard output: No space left on device"),
            std::string::npos)
      << r.err;
}

TEST_F(RenderTool, ASequenceLargerThanTheStoreIsRefused) {
  const std::vector<std::string> line = {QVELOR_RENDER_BINARY, (dir_ / "demo.qvx").string(), "-o", out_.string()};
  Project project;
  // The store keeps four bytes a pixel: 64 * 40 * 4 = 10240 bytes, or 1000 KB for the 100 frames.
  // The command is built by hand because Render cannot pass environment variables.
  project.frameCount = 100;  // 100 frames of 10 KB do not fit into 501 KB
  WriteFile(dir_ / "demo.qvx", ProjectBytes(project));
  const RunResult r = RunCommand(line, {{"QVELOR_XMS_KB", "501"}}, dir_.string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("KB of frame store"), std::string::npos) << r.err;
}

// Whole-or-absent across a power cut: an export's bytes reach the disk before its rename, and
// the rename after it; the frame files, many and small, share one sync at the end of the run.
TEST_F(RenderTool, SyncsEachExportAndTheFramesOnceAtTheEnd) {
  if (RunCommand({"strace", "-o", "/dev/null", "true"}).exitCode != 0) GTEST_SKIP() << "strace cannot run here";
  WriteFile(dir_ / "demo.qvx", ProjectBytes(Project{}));
  const std::string log = (dir_ / "calls.txt").string();
  const RunResult r = RunCommand({"strace", "-f", "-qq", "-o", log, "-e", "trace=fsync,fdatasync,syncfs,sync,rename,renameat,renameat2",
                                  QVELOR_RENDER_BINARY, "demo.qvx", "-o", out_.string(), "--gif", "a.gif", "--threads", "1"},
                                 // The leak checker of a sanitizer build cannot work under ptrace.
                                 {{"ASAN_OPTIONS", "detect_leaks=0"}}, dir_.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> calls;  // each sync, and each rename by the name it gives
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t call = line.find_first_not_of("0123456789 ");
    if (call == std::string::npos || line.find("resumed>") != std::string::npos) continue;
    const std::string name = line.substr(call, line.find('(', call) - call);
    if (name.rfind("rename", 0) != 0) {
      calls.push_back(name);
      continue;
    }
    const size_t end = line.rfind('"');
    const std::string path = line.substr(line.rfind('"', end - 1) + 1, end - line.rfind('"', end - 1) - 1);
    const std::string target = fs::path(path).filename().string();
    if (calls.empty() || target.rfind("frame", 0) != 0 || calls.back() != "frames") {
      calls.push_back(target.rfind("frame", 0) == 0 ? "frames" : target);
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"frames", "syncfs", "fsync", "a.gif", "fsync"}));
}

TEST_F(RenderTool, AMemorySizeOutOfRangeIsRefusedBeforeAnyFrame) {
  const std::vector<std::string> line = {QVELOR_RENDER_BINARY, (dir_ / "demo.qvx").string(), "-o", out_.string()};
  for (const char* value : {"-1", "4294967296", "100000000000000000000"}) {
    const RunResult r = RunCommand(line, {{"QVELOR_XMS_KB", value}}, dir_.string());
    EXPECT_EQ(r.exitCode, 1) << value;
    EXPECT_NE(r.err.find("qvelor-render: QVELOR_XMS_KB=" + std::string(value) + ": not a whole number of KB"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(out_)) << value;
  }
}

}  // namespace

namespace {

// The position comes from this process's App, not from the running program, so it holds only while
// both use the same toolbar layout. The waits give the program time to see the pointer arrive
// before the click and to react after it.
std::string ClickButton(int k) {
  const std::string x = std::to_string(App.buttonX[static_cast<size_t>(k)] + 12);
  return "wait 50\nmove " + x + " 14\nwait 20\nclick " + x + " 14\nwait 50\n";
}

// The file selector's name field starts out holding "*.qvx".
std::string PickFile(const std::string& name) {
  // One Backspace for each of the five characters of "*.qvx"; with fewer, the typed name would be
  // appended to what is left.
  return "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype " + name +
         "\nkey Enter\n";
}

// The program's own frames, saved by "Speichere alle berechneten Bilder" after "Berechnen",
// are the renderer's frames byte for byte.
TEST_F(RenderTool, WritesTheProgramsOwnFrameFiles) {
  DosFilesInit();
  const std::string folderDos = DosPathFromHost(dir_.string());
  ASSERT_FALSE(folderDos.empty());
  Project project;
  project.startName = folderDos + "\\START.BMP";
  project.endName = folderDos + "\\END.BMP";
  project.frameCount = 6;
  const RunResult rendered = Render(project);
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;

  // The snapshot is taken a few looks at the keyboard into the computation.
  const std::string compute = std::to_string(App.buttonX[11] + 12) + " 14\n";
  const std::string script = ClickButton(3) + PickFile(folderDos + "\\DEMO.QVX") + "wait 50\nmove " +
                             compute + "wait 20\nclick " + compute + "wait 2\nsnap computing.png\n" +
                             ClickButton(7) + "wait 50\ntype prog\nkey Enter\nwait 200\n" +
                             ClickButton(1) + "click 290 250\n";
  const RunResult program = RunQvelor(script, {}, {}, dir_.string());
  ASSERT_EQ(program.exitCode, 0) << program.err;
  PngImage screen;
  ASSERT_TRUE(ReadPng((dir_ / "computing.png").string(), screen));
  // Which in-between frame was last finished depends on how often the toolbar looked at the
  // input before the command began; the frame and the bar must agree with each other.
  const int left = (640 - Width) / 2 + 1, top = (480 - Height) / 2 + 1;  // one right and down
  auto shows = [&](int k) {
    const Bytes f = Frame("frame0" + std::to_string(k) + ".bmp");
    for (int row = 0; row < Height; ++row)
      for (int col = 0; col < Width; ++col) {
        const size_t at = 54 + static_cast<size_t>(Height - 1 - row) * Width * 3 + 3 * col;
        if (!(screen.At(left + col, top + row) == Rgb{f[at + 2], f[at + 1], f[at]})) return false;
      }
    return true;
  };
  int shown = 0;
  for (int k = 2; k <= 5; ++k)
    if (shows(k)) shown = k;
  ASSERT_NE(shown, 0) << "no in-between frame at the frame's place";
  EXPECT_EQ(screen.At(left - 1, top), Rgb{});
  EXPECT_EQ(screen.At(left, top - 1), Rgb{});
  const Rgb bar{0, 63, 196};
  const int barEnd = 4 + 632 * (shown - 1) / 4;  // frames 2 ... shown of the four are done
  EXPECT_EQ(screen.At(4, 473), bar);
  EXPECT_EQ(screen.At(barEnd - 2, 476), bar);
  EXPECT_EQ(screen.At(barEnd + 2, 473), Rgb{});
  EXPECT_EQ(screen.At(1, 470), (Rgb{255, 255, 255}));  // the outline
  for (int k = 1; k <= 6; ++k) {
    const std::string n = "0" + std::to_string(k) + ".bmp";
    const Bytes saved = ReadFile(dir_ / ("prog" + n));
    ASSERT_FALSE(saved.empty()) << "prog" << n;
    EXPECT_EQ(saved, Frame("frame" + n)) << "frame " << k;
  }
}

// 250 points whose radius 32767 reaches every pixel of a 640 x 480 pair, half of them with a
// time window of their own: what a pixel takes from the points must not grow with radius times
// points, nor with the thread count, nor may an export keep the whole sequence. Each run's peak
// is its own, from the kernel; the sanitizer's shadow memory would hide it.
TEST_F(RenderTool, HostileProjectsStayInASmallMemory) {
  WriteFile(dir_ / "START.BMP", PatternBmp(1, 640, 480));
  WriteFile(dir_ / "END.BMP", PatternBmp(2, 640, 480));
  const std::vector<std::string> everyExport = {"--format", "png", "--sheet", (dir_ / "s.png").string(),
                                                "--video", (dir_ / "a.mp4").string(), "--video",
                                                (dir_ / "a.webm").string(), "--video", (dir_ / "a.avif").string(),
                                                "--video", (dir_ / "a.webp").string(), "--gif",
                                                (dir_ / "a.gif").string()};
  struct Case {
    bool ownWindows;  // every other point with a time window of its own
    int frames;
    int threads;
    bool exports;
  } cases[] = {{true, 4, 1, false},  {true, 4, 15, false},   {true, 4, 64, false},   {true, 4, 256, false},
               {true, 4, 256, true}, {false, 100, 256, false}, {false, 100, 256, true}};
  long onePeakKb = 0;
  for (const Case& c : cases) {
    const std::string what = std::string(c.ownWindows ? "own time windows, " : "one time window, ") +
                             std::to_string(c.frames) + " frames, " + std::to_string(c.threads) + " threads" +
                             (c.exports ? ", every export" : "");
    // The sanitizer's runs only show that the hostile project renders: they are slow, and their
    // peaks say nothing.
    if (UnderSanitizer && (c.exports || c.frames > 4 || c.threads == 1)) continue;
    SCOPED_TRACE(what);
    Project project;
    project.points.clear();
    for (int i = 0; i < 250; ++i) {
      const int x = (i * 37) % 640, y = (i * 53) % 480;
      const bool own = c.ownWindows && i % 2 == 1;
      project.points.push_back(MakePoint(x, y, x + i % 30 - 15, y + i % 20 - 10, 32767, own ? 0.1f : 0.0f,
                                         own ? 0.8f : 1.0f));
    }
    project.frameCount = c.frames;
    fs::remove_all(out_);
    fs::create_directory(out_);
    std::vector<std::string> args = {"--threads", std::to_string(c.threads)};
    if (c.exports) args.insert(args.end(), everyExport.begin(), everyExport.end());
    const RunResult r = Render(project, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (c.exports) {
      EXPECT_TRUE(fs::exists(out_ / "frame04.png"));
      for (const char* name : {"s.png", "a.mp4", "a.webm", "a.avif", "a.webp", "a.gif"}) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    } else {
      EXPECT_EQ(ReadFile(out_ / "frame04.bmp").size(), 54u + 640 * 480 * 3);
    }
    if (UnderSanitizer) continue;
    EXPECT_LT(r.peakKb, 256 * 1024);
    if (c.ownWindows && c.threads == 1 && !c.exports) onePeakKb = r.peakKb;
    if (c.ownWindows && c.threads > 1 && !c.exports) {
      EXPECT_LE(r.peakKb - onePeakKb, 8 * 1024 * c.threads);
    }
  }
  // A GIF keeps every frame until the palette is known: 100 frames of 640 x 480 must fit the
  // same bound on one thread and on the most threads the tool allows.
  if (UnderSanitizer) return;
  Project gif;
  gif.points = {MakePoint(100, 100, 140, 120, 80), MakePoint(500, 300, 460, 340, 120)};
  gif.frameCount = 100;
  WriteFile(dir_ / "gif.qvx", ProjectBytes(gif));
  struct GifRun {
    const char* threads;
    const char* palette;  // a palette a frame holds more while the frames are mapped
  };
  for (const GifRun& run : {GifRun{"1", "global"}, GifRun{"256", "global"}, GifRun{"256", "per-frame"}}) {
    const RunResult r = RenderArgs({(dir_ / "gif.qvx").string(), "--gif", (dir_ / "m.gif").string(), "--threads",
                                    run.threads, "--gif-palette", run.palette});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(fs::file_size(dir_ / "m.gif"), 100000u);
    EXPECT_LT(r.peakKb, 256 * 1024) << "--gif on " << run.threads << " threads, palette " << run.palette;
  }
}

}  // namespace
