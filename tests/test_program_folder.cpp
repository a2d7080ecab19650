// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Checks which folder the program works in: its own when the flag says it can be written, else a
// folder of links in the user's home. Four tests call ProgramFolderForUser with a program path, a
// home and that flag, and the remaining one calls MirrorProgramFolder directly. The fixture lays
// out both folders before each test, and the outcome is then read from the disk.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An installed folder (program, help text, a sample, a subfolder) and a home beside it.
class ProgramFolder : public ::testing::Test {
 protected:
  // The folders are made before the files, since an ofstream creates no directories and Write
  // would then fail without a word.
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

TEST_F(ProgramFolder, AWritableFolderIsTheProgramsOwn) {
  const std::string program = (installed / "qvelor").string();
  EXPECT_EQ(ProgramFolderForUser(program, home.string(), true), installed.string());
  EXPECT_FALSE(fs::exists(home / "qvelor"));
}

TEST_F(ProgramFolder, AReadOnlyFolderIsSeenThroughLinksInTheHome) {
  const std::string seen = ProgramFolderForUser((installed / "qvelor").string(), home.string(), false);
  EXPECT_EQ(seen, (home / "qvelor").string());
  for (const char* name : {"qvelor.txt", "FACE.BMP"}) {
    EXPECT_TRUE(fs::is_symlink(home / "qvelor" / name)) << name;
    // The link must hold the full path in the installed folder; a relative target would be looked
    // up from the folder the link lies in.
    EXPECT_EQ(fs::read_symlink(home / "qvelor" / name), installed / name) << name;
  }
  EXPECT_FALSE(fs::exists(home / "qvelor" / "sub"));
  EXPECT_FALSE(fs::exists(home / "qvelor" / "qvelor")) << "the program itself is not linked";
  EXPECT_EQ(Read(home / "qvelor" / "qvelor.txt"), "help");
}

TEST_F(ProgramFolder, NoUsableHomeKeepsTheRealFolder) {
  const std::string program = (installed / "qvelor").string();
  Write(home / "file", "");
  struct Case {
    std::string home;
    const char* why;
  };
  // The flag is false in each case, so links are wanted but have no place to go, and the installed
  // folder itself is the answer.
  const Case cases[] = {{"", "no HOME"},
                        {"relative/home", "a relative HOME"},
                        {(home / "missing").string(), "a HOME that is not there"},
                        {(home / "file").string(), "a HOME that is a file"}};
  for (const Case& c : cases) EXPECT_EQ(ProgramFolderForUser(program, c.home, false), installed.string()) << c.why;
  Write(home / "qvelor", "a file of the user's");
  EXPECT_EQ(ProgramFolderForUser(program, home.string(), false), installed.string()) << "HOME/qvelor is a file";
  EXPECT_EQ(Read(home / "qvelor"), "a file of the user's");
}

TEST_F(ProgramFolder, TheUsersOwnFilesStayAndStaleLinksAreLedHere) {
  const fs::path mine = home / "qvelor";
  fs::create_directories(mine);
  Write(mine / "FACE.BMP", "my own face");
  Write(mine / "MINE.QVX", "project");
  // A link to a target that does not exist: unlike the plain file FACE.BMP, it is replaced and
  // must afterwards point into the installed folder.
  fs::create_symlink("/nowhere/qvelor.txt", mine / "qvelor.txt");
  ASSERT_TRUE(MirrorProgramFolder(installed.string(), mine.string(), "qvelor"));
  EXPECT_EQ(Read(mine / "FACE.BMP"), "my own face");
  EXPECT_EQ(Read(mine / "MINE.QVX"), "project");
  EXPECT_EQ(fs::read_symlink(mine / "qvelor.txt"), installed / "qvelor.txt");
  // Running again changes nothing.
  ASSERT_TRUE(MirrorProgramFolder(installed.string(), mine.string(), "qvelor"));
  EXPECT_EQ(Read(mine / "qvelor.txt"), "help");
}

TEST_F(ProgramFolder, ACopyRunFromTheUsersFolderIsItsOwn) {
  const fs::path mine = home / "qvelor";
  fs::create_directories(mine);
  Write(mine / "qvelor", "program");
  // The program's folder and the folder in the home are one here, so the answer is that folder
  // even though the flag is false.
  EXPECT_EQ(ProgramFolderForUser((mine / "qvelor").string(), home.string(), false), mine.string());
}

}  // namespace
