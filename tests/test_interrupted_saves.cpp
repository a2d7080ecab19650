// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that are interrupted or run out of disk: every file left is whole or absent, and what
// was saved before stays.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "render_fixture.h"
#include "tests/files_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using render_test::Bytes;
using render_test::ReadFile;
using render_test::WriteFile;

constexpr int Frames = 8;

std::string FrameName(const std::string& base, int k) { return base + "0" + std::to_string(k) + ".bmp"; }

// Every name in the folder, hidden ones included.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code code;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool HoldsATemporary(const fs::path& folder) {
  for (const std::string& name : NamesIn(folder))
    if (name[0] == '.') return true;
  return false;
}

class InterruptedSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    out_ = dir_ / "out";
    ref_ = dir_ / "ref";
    fs::create_directory(out_);
    fs::create_directory(ref_);
    WriteFile(dir_ / "START.BMP", render_test::PatternBmp(1, 64, 40));
    WriteFile(dir_ / "END.BMP", render_test::PatternBmp(2, 64, 40));
    DosFilesInit();
    folderDos_ = DosPathFromHost(dir_.string());
    render_test::Project project;
    project.startName = folderDos_ + "\\START.BMP";
    project.endName = folderDos_ + "\\END.BMP";
    WriteFile(dir_ / "DEMO.QVX", render_test::ProjectBytes(project));
    // The frames as an undisturbed run writes them.
    const RunResult r = RunCommand(RenderLine(ref_), {}, dir_.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  std::vector<std::string> RenderLine(const fs::path& out) const {
    return {QVELOR_RENDER_BINARY, (dir_ / "DEMO.QVX").string(), "-o", out.string(), "--quiet"};
  }

  // Each file there is the reference frame of its number, byte for byte.
  void ExpectWholeFrames(const fs::path& folder, const std::string& base) const {
    for (const std::string& name : NamesIn(folder)) {
      if (name.rfind(base, 0) != 0) continue;
      EXPECT_EQ(ReadFile(folder / name), ReadFile(ref_ / ("frame" + name.substr(base.size())))) << name;
    }
  }

  fs::path dir_, out_, ref_;
  std::string folderDos_;
};

// SIGPIPE is what `qvelor-render --verbose | head -1` gets once head has gone.
const int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

TEST_F(InterruptedSaves, ARendererEndedDuringASaveLeavesOnlyWholeFrames) {
  for (int signalNumber : TerminationSignals) {
    SCOPED_TRACE(strsignal(signalNumber));
    fs::remove_all(out_);
    fs::create_directory(out_);
    // Slow saves, so that the signal comes while a frame is half written.
    const Interruption stop{signalNumber, [&] { return fs::exists(out_ / "frame01.bmp") && HoldsATemporary(out_); }};
    const RunResult r = RunCommandInterrupted(RenderLine(out_), stop, {{"QVELOR_FAIL_WRITES", "slow:0"}}, dir_.string());
    ASSERT_TRUE(r.interrupted);
    EXPECT_FALSE(r.endedBySignal);
    EXPECT_EQ(r.exitCode, 128 + signalNumber) << r.err;
    const std::vector<std::string> left = NamesIn(out_);
    EXPECT_FALSE(left.empty());
    EXPECT_LT(left.size(), static_cast<size_t>(Frames));
    EXPECT_FALSE(HoldsATemporary(out_));
    ExpectWholeFrames(out_, "frame");
  }
}

TEST_F(InterruptedSaves, TheProgramEndedDuringSaveAllLeavesOnlyWholeFrames) {
  for (int signalNumber : TerminationSignals) {
    SCOPED_TRACE(strsignal(signalNumber));
    // The frames go to the project's folder.
    const std::string runName = "RUN" + std::to_string(signalNumber);
    const fs::path work = dir_ / runName;
    const fs::path tmp = work / "tmp";
    fs::create_directories(tmp);
    fs::copy_file(dir_ / "DEMO.QVX", work / "DEMO.QVX");
    const std::string script = files_test::ClickButton(3) +
                               files_test::PickFile(folderDos_ + "\\" + runName + "\\DEMO.QVX") + "wait 50\n" +
                               files_test::ClickButton(11) + "wait 200\n" + files_test::ClickButton(7) +
                               "move 320 400\ntype prog\nkey Enter\nwait 200\n" + files_test::ExitProgram();
    const Interruption stop{signalNumber, [&] { return fs::exists(work / "prog01.bmp") && HoldsATemporary(work); }};
    const RunResult r = RunQvelor(script, {}, {{"QVELOR_FAIL_WRITES", "slow:0"}, {"TMPDIR", tmp.string()}},
                                  work.string(), &stop);
    ASSERT_TRUE(r.interrupted) << r.err << r.out;
    EXPECT_FALSE(r.endedBySignal);
    EXPECT_EQ(r.exitCode, 128 + signalNumber) << r.err;
    EXPECT_FALSE(HoldsATemporary(work));
    EXPECT_TRUE(fs::exists(work / "prog01.bmp"));
    ExpectWholeFrames(work, "prog");
    EXPECT_TRUE(NamesIn(tmp).empty()) << "the private folder is removed";
  }
}

// The renderer on a disk that fills at any stage of a frame: exit status 1 with a frame's name,
// and every frame file either the new frame, whole, or the file that was there before. (Frames
// are written from several threads, so which ones were done first is open.)
TEST_F(InterruptedSaves, ARendererOnAFullDiskKeepsTheEarlierFiles) {
  constexpr int PerFrame = 54 + 64 * 3 * 40;
  const struct {
    std::string fault;
    bool noneWritten;
  } cases[] = {
      {"create:1", true}, {"create:4", false}, {"bytes:0", true}, {"bytes:1", true}, {"bytes:53", true},
      {"bytes:" + std::to_string(PerFrame - 1), true}, {"bytes:" + std::to_string(2 * PerFrame + 9000), false},
      {"commit:1", true}, {"commit:8", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    for (int k = 1; k <= Frames; ++k) WriteFile(out_ / FrameName("frame", k), Bytes(3, static_cast<uint8_t>(k)));
    const RunResult r = RunCommand(RenderLine(out_), {{"QVELOR_FAIL_WRITES", c.fault}}, dir_.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("/out/frame0"), std::string::npos) << r.err;
    EXPECT_EQ(NamesIn(out_).size(), static_cast<size_t>(Frames));
    int kept = 0;
    for (int k = 1; k <= Frames; ++k) {
      const Bytes file = ReadFile(out_ / FrameName("frame", k));
      const bool old = file == Bytes(3, static_cast<uint8_t>(k));
      kept += old ? 1 : 0;
      EXPECT_TRUE(old || file == ReadFile(ref_ / FrameName("frame", k))) << k;
    }
    EXPECT_GE(kept, 1);
    EXPECT_TRUE(!c.noneWritten || kept == Frames) << kept;
  }
}

// Exports and imports on a disk that is full from the start, at the first byte, or when the
// finished file takes its name: exit status 1, and the folder holds exactly what it held.
TEST_F(InterruptedSaves, ExportsAndImportsOnAFullDiskChangeNothing) {
  const struct {
    const char* what;
    std::vector<std::string> line;
    std::vector<std::string> kept;
  } runs[] = {
      {"GIF", {QVELOR_RENDER_BINARY, (dir_ / "DEMO.QVX").string(), "-o", (out_ / "f").string(), "--gif",
               (out_ / "m.gif").string(), "--quiet"}, {"m.gif"}},
      {"video", {QVELOR_RENDER_BINARY, (dir_ / "DEMO.QVX").string(), "-o", (out_ / "f").string(), "--video",
                 (out_ / "m.mp4").string(), "--quiet"}, {"m.mp4"}},
      {"sheet", {QVELOR_RENDER_BINARY, (dir_ / "DEMO.QVX").string(), "-o", (out_ / "f").string(), "--sheet",
                 (out_ / "s.png").string(), "--quiet"}, {"s.png"}},
      {"PNG frames", {QVELOR_RENDER_BINARY, (dir_ / "DEMO.QVX").string(), "-o", out_.string(), "--format", "png",
                      "--quiet"}, {"frame01.png"}},
      {"import", {QVELOR_IMPORT_BINARY, (dir_ / "START.BMP").string(), (dir_ / "END.BMP").string(), "-o",
                  out_.string(), "--names", "A,B", "--project", "P", "--force", "--quiet"},
       {"A.BMP", "B.BMP", "P.QVX"}},
  };
  for (const auto& run : runs) {
    for (const char* fault : {"create:1", "bytes:0", "commit:1"}) {
      SCOPED_TRACE(std::string(run.what) + ", " + fault);
      fs::remove_all(out_);
      fs::create_directories(out_ / "f");
      for (const std::string& name : run.kept) WriteFile(out_ / name, Bytes{'o', 'l', 'd'});
      const RunResult r = RunCommand(run.line, {{"QVELOR_FAIL_WRITES", fault}}, dir_.string());
      EXPECT_EQ(r.exitCode, 1) << r.err;
      std::vector<std::string> expected = run.kept;
      if (fs::exists(out_ / "f")) expected.push_back("f");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(NamesIn(out_), expected) << r.err;
      for (const std::string& name : run.kept) EXPECT_EQ(ReadFile(out_ / name), (Bytes{'o', 'l', 'd'})) << name;
    }
  }
}

}  // namespace
