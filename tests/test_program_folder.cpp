// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the next call looks at it. An existing file is overwritten.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A missing file reads as an empty string, just like an empty one; tests that care about the
// difference compare with text that is not empty.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An installed folder (program, help text, a sample, a subfolder) and a home beside it.
class ProgramFolder : public ::testing::Test {
 protected:
  // Each test gets a fresh root, so links and files made in one home cannot reach the next test.
  // The home has no qvelor folder yet; tests that need one make it.
  void SetUp() override {
    const fs::path root = MakeTempDir();
    installed = root / "lib";
    home = root / "home";
    fs::create_directories(installed / "sub");
    fs::create_directories(home);
    Write(installed / "qvelor", "program");
    Write(installed / "qvelor.txt", "help");
    Write(installed / "FACE.BMP", "face");
  }
  fs::path installed, home;
};

// The last argument says whether the program's folder can be written. With true the installed
// folder itself is the answer, and nothing is made in the home.
TEST_F(ProgramFolder, AWritableFolderIsTheProgramsOwn) {
  const std::string program = (installed / "qvelor").string();
  EXPECT_EQ(ChooseProgramFolder(program, home.string(), true).folder, installed.string());
  EXPECT_FALSE(fs::exists(home / "qvelor"));
}

TEST_F(ProgramFolder, AReadOnlyFolderIsSeenThroughLinksInTheHome) {
  // The folder on disk is as writable as before; the false passed here is what sends the program
  // to the home.
  const std::string seen = ChooseProgramFolder((installed / "qvelor").string(), home.string(), false).folder;
  EXPECT_EQ(seen, (home / "qvelor").string());
  for (const char* name : {"qvelor.txt", "FACE.BMP"}) {
    EXPECT_TRUE(fs::is_symlink(home / "qvelor" / name)) << name;
    // The links hold the full path of the installed file, so they work from whatever folder the
    // program is started in.
    EXPECT_EQ(fs::read_symlink(home / "qvelor" / name), installed / name) << name;
  }
  EXPECT_FALSE(fs::exists(home / "qvelor" / "sub"));
  EXPECT_FALSE(fs::exists(home / "qvelor" / "qvelor")) << "the program itself is not linked";
  EXPECT_EQ(Read(home / "qvelor" / "qvelor.txt"), "help");
}

TEST_F(ProgramFolder, NoUsableHomeKeepsTheRealFolder) {
  const std::string program = (installed / "qvelor").string();
  // This file serves as a HOME that exists but is no folder.
  Write(home / "file", "");
  struct Case {
    std::string home;
    const char* why;
  };
  const Case cases[] = {{"", "no HOME"},
                        {"relative/home", "a relative HOME"},
                        {(home / "missing").string(), "a HOME that is not there"},
                        {(home / "file").string(), "a HOME that is a file"}};
  for (const Case& c : cases) EXPECT_EQ(ChooseProgramFolder(program, c.home, false).folder, installed.string()) << c.why;
  // Now the home itself is good but the name needed for the user folder is taken. The choice falls
  // back to the installed folder, and the check after it makes sure the file in the way was not
  // replaced.
  Write(home / "qvelor", "a file of the user's");
  EXPECT_EQ(ChooseProgramFolder(program, home.string(), false).folder, installed.string()) << "HOME/qvelor is a file";
  EXPECT_EQ(Read(home / "qvelor"), "a file of the user's");
}

// Saves will fail in a read-only folder without a user folder: the reason is given, and only
// then.
TEST_F(ProgramFolder, NoUserFolderSaysWhy) {
  const std::string program = (installed / "qvelor").string();
  Write(home / "file", "");
  const fs::path locked = home / "locked";
  fs::create_directories(locked);
  // Read and search without write: the home can be entered, but no qvelor folder can be made in
  // it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path plain = home / "plain";
  fs::create_directories(plain);
  Write(plain / "qvelor", "a file of the user's");
  struct Case {
    std::string home;
    const char* why;
  };
  // Each text is a part of the expected message, looked up with find, so the message may say more
  // around it, such as the path.
  const Case cases[] = {{"", "HOME is not set"},
                        {"relative/home", "is not an absolute path"},
                        {(home / "missing").string(), "does not exist"},
                        {(home / "file").string(), "cannot be made or written"},
                        {plain.string(), "is a file, not a folder"},
                        {locked.string(), "cannot be made or written"}};
  // Root writes into any folder; the locked home then holds the user folder after all.
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    if (root && c.home == locked.string()) continue;
    const ProgramFolderChoice choice = ChooseProgramFolder(program, c.home, false);
    EXPECT_EQ(choice.folder, installed.string()) << c.why;
    EXPECT_NE(choice.problem.find(c.why), std::string::npos) << choice.problem;
    // The same bad home gives no message when the installed folder can be written, since no user
    // folder is needed then.
    EXPECT_EQ(ChooseProgramFolder(program, c.home, true).problem, "") << "saves work there: " << c.why;
  }
  // The counterpart: the installed folder is read-only but the home is usable, so again there is
  // nothing to report.
  EXPECT_EQ(ChooseProgramFolder(program, home.string(), false).problem, "");
  fs::permissions(locked, fs::perms::owner_all);
}

// Installed under a prefix, also a writable one such as ~/.local, the program works in
// HOME/qvelor; the renderer's module beside it is not linked there, and an old link to it goes.
TEST(ProgramFolderInstalled, WorksInTheHomeWhateverThePrefix) {
  const fs::path root = MakeTempDir();
  // The writable folder of the fixture is kept as the program's own; this one, lib/quintavelorn
  // under a prefix, is left for the home even when it can be written.
  const fs::path lib = root / "prefix/lib/quintavelorn", home = root / "home";
  fs::create_directories(lib);
  fs::create_directories(home / "qvelor");
  Write(lib / "qvelor", "program");
  Write(lib / "qvelor.txt", "help");
  Write(lib / "qvelor-video.so", "module");
  // The link an earlier run may have left. Its target exists, so it must go because of what it is,
  // not because it dangles.
  fs::create_symlink(lib / "qvelor-video.so", home / "qvelor/qvelor-video.so");
  // The first round has to remove the old link, the second must not bring it back.
  for (const bool writable : {true, false}) {
    const ProgramFolderChoice choice = ChooseProgramFolder((lib / "qvelor").string(), home.string(), writable);
    EXPECT_EQ(choice.folder, (home / "qvelor").string()) << writable;
    EXPECT_EQ(choice.problem, "") << writable;
    EXPECT_TRUE(fs::is_symlink(home / "qvelor/qvelor.txt"));
    // symlink_status looks at the link itself; exists on the plain path would follow it and miss a
    // link whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / "qvelor/qvelor-video.so"))) << writable;
  }
  // Without a home the writable prefix still takes the saves, and nothing is said.
  EXPECT_EQ(ChooseProgramFolder((lib / "qvelor").string(), "", true).folder, lib.string());
}

TEST_F(ProgramFolder, TheUsersOwnFilesStayAndStaleLinksAreLedHere) {
  const fs::path mine = home / "qvelor";
  fs::create_directories(mine);
  // The same name as an installed file, but a real file with other content: mirroring has to leave
  // it and not put a link in its place.
  Write(mine / "FACE.BMP", "my own face");
  Write(mine / "MINE.QVX", "project");
  // A link to a place that does not exist, as after the program has moved. Unlike a real file it
  // is replaced, and then leads to the installed help text.
  fs::create_symlink("/nowhere/qvelor.txt", mine / "qvelor.txt");
  ASSERT_TRUE(MirrorProgramFolder(installed.string(), mine.string(), "qvelor"));
  EXPECT_EQ(Read(mine / "FACE.BMP"), "my own face");
  EXPECT_EQ(Read(mine / "MINE.QVX"), "project");
  EXPECT_EQ(fs::read_symlink(mine / "qvelor.txt"), installed / "qvelor.txt");
  // Running again changes nothing.
  ASSERT_TRUE(MirrorProgramFolder(installed.string(), mine.string(), "qvelor"));
  EXPECT_EQ(Read(mine / "qvelor.txt"), "help");
}

// The program's folder and HOME/qvelor are the same place here. The answer is that folder,
// although the argument says it cannot be written.
TEST_F(ProgramFolder, ACopyRunFromTheUsersFolderIsItsOwn) {
  const fs::path mine = home / "qvelor";
  fs::create_directories(mine);
  Write(mine / "qvelor", "program");
  EXPECT_EQ(ChooseProgramFolder((mine / "qvelor").string(), home.string(), false).folder, mine.string());
}

}  // namespace
