// SPDX-License-Identifier: GPL-3.0-or-later
// The program's private list folders: marked with their owner, hidden from listings, and
// removed by a later start only when their owner is provably gone.
#include "platform/dos/private_folders.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos_fixture.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/private_list_folder.h"
#include "platform/dos/search.h"
#include "tests/files_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// As the cases have it, a name is eight characters long: capital QV, then six capitals or digits.
// QVR8K60 is one short, QVR8K60MX one too long, and a small letter or a dash rules a name out.
TEST(PrivateFolderName, OnlyTheProgramsOwnPattern) {
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {"QVR8K60M", true}, {"QV000000", true}, {"QVr8K60M", false}, {"qvR8K60M", false},
      {"QVR8K60", false}, {"QVR8K60MX", false}, {"QV-8K60M", false}, {"XQR8K60M", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPrivateFolderName(c.name), c.ours) << c.name;
}

// getline drops the line end, which would otherwise split the one-line record the boot id is put
// into. A file that cannot be opened gives an empty string.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A process id that was ours a moment ago and is no process now.
pid_t FinishedProcess() {
  // The child leaves by _exit, so it runs none of the test program's exit handlers. waitpid must
  // follow: an ended child that nobody has waited for still holds its process id.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

class StalePrivateFolders : public ::testing::Test {
 protected:
  void SetUp() override { base_ = MakeTempDir(); }

  // A folder as the program makes it, with a record written by hand.
  fs::path Folder(const std::string& name, const std::string& record, fs::perms mode = fs::perms::owner_all) {
    const fs::path path = base_ / name;
    fs::create_directory(path);
    // The umask can narrow the mode of a new folder, so it is set outright. An empty record leaves
    // .qvowner out altogether, which is not the same as an empty file.
    fs::permissions(path, mode);
    std::ofstream(path / "QVFILES.LST") << "list";
    if (!record.empty()) std::ofstream(path / ".qvowner") << record << '\n';
    return path;
  }

  // Four fields parted by blanks: process id, start time, boot id and pid namespace. Record(1234,
  // "12345") gives "1234 12345", then this boot's id and this process's namespace, so a test
  // spoils just the field it is about.
  std::string Record(long pid, const std::string& start, const std::string& boot = "") const {
    return std::to_string(pid) + " " + start + " " + (boot.empty() ? boot_ : boot) + " " + namespace_;
  }

  fs::path base_;
  const std::string boot_ = FirstLine("/proc/sys/kernel/random/boot_id");
  const std::string namespace_ = fs::read_symlink("/proc/self/ns/pid").string();
};

TEST_F(StalePrivateFolders, OnlyProvablyStaleFoldersGo) {
  const pid_t gone = FinishedProcess();
  Folder("QVGONE01", Record(gone, "12345"));
  // The process id is alive, being this test's own, but the record names another boot, so the
  // owner must be gone.
  Folder("QVBOOT01", Record(getpid(), "1", "another-boot"));
  Folder("QVREUSE1", Record(getpid(), "1"));  // this pid, but an earlier process's start
  const fs::path live = base_ / "QVLIVE01";
  fs::create_directory(live);
  fs::permissions(live, fs::perms::owner_all);
  ASSERT_TRUE(MarkPrivateFolder(live.string()));
  Folder("QVNOREC1", "");
  // A process id means something only within its namespace. That the number is free here proves
  // nothing about an owner in pid:[1], so the folder stays.
  Folder("QVNSPACE", std::to_string(gone) + " 12345 " + boot_ + " pid:[1]");
  // The owner is gone, yet the folder holds a subfolder besides its files, and that alone must
  // keep it.
  Folder("QVSUB001", Record(gone, "12345"));
  fs::create_directory(base_ / "QVSUB001" / "INNER");
  Folder("QVOPEN01", Record(gone, "12345"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  Folder("qvlower1", Record(gone, "12345"));
  Folder("QVBROKEN", "not a record");
  // The folder is renamed so that just the link QVLINK01 carries a matching name. Clearing must
  // not follow it to the stale-looking record in target.
  const fs::path elsewhere = Folder("QVTARGET", Record(gone, "12345"));
  fs::rename(elsewhere, base_ / "target");
  fs::create_directory_symlink(base_ / "target", base_ / "QVLINK01");

  RemoveStalePrivateFolders({base_.string()});
  for (const char* name : {"QVGONE01", "QVBOOT01", "QVREUSE1"}) EXPECT_FALSE(fs::exists(base_ / name)) << name;
  for (const char* name : {"QVLIVE01", "QVNOREC1", "QVNSPACE", "QVSUB001", "QVOPEN01", "qvlower1", "QVBROKEN",
                           "QVLINK01", "target"})
    EXPECT_TRUE(fs::exists(base_ / name)) << name;
  // Removal through the link could empty the target and still leave the folder itself, so the list
  // inside is checked as well.
  EXPECT_TRUE(fs::exists(base_ / "target" / "QVFILES.LST"));
}

// With C: mapped to a folder, the list folder is made there; it must not show in the
// program's own listings, and a start clears one whose owner was killed.
class PrivateFolderOnADrive : public dos_test::DosDriveTest {};

TEST_F(PrivateFolderOnADrive, IsNeverListedAndOnlyStaleOnesAreCleared) {
  MapDrives({{'C', root_}});
  SelectDrive(3);
  const std::string folder = PrivateListFolder();
  ASSERT_EQ(folder.rfind("C:\\QV", 0), 0u) << folder;
  MakeDir("PICS");
  const pid_t gone = FinishedProcess();
  fs::create_directory(Host("QVSTALE1"));
  fs::permissions(Host("QVSTALE1"), fs::perms::owner_all);
  std::ofstream(Host("QVSTALE1/.qvowner"))
      << gone << " 1 " << FirstLine("/proc/sys/kernel/random/boot_id") << " "
      << fs::read_symlink("/proc/self/ns/pid").string() << "\n";

  // Both this process's own folder and QVSTALE1 lie in the root at this moment, so a listing of
  // PICS alone shows that live and stale ones are hidden alike.
  ResetSearch();
  DirEntry entry;
  std::vector<std::string> listed;
  for (FindEntry("*.*", 0x10, entry); FileError == 0; FindEntry("*.*", 0x10, entry))
    if (entry.Attr == 0x10) listed.push_back(entry.Name);
  EXPECT_EQ(listed, std::vector<std::string>{"PICS"});

  RemoveStalePrivateListFolders();
  EXPECT_FALSE(fs::exists(Host("QVSTALE1")));
  // The name follows the three characters "C:\", so substr(3, 8) turns C:\QVR8K60M into QVR8K60M.
  EXPECT_TRUE(fs::exists(Host(folder.substr(3, 8))));
  DosFilesShutdown();
  EXPECT_FALSE(fs::exists(Host(folder.substr(3, 8))));
}

std::vector<std::string> PrivateFoldersIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& item : fs::directory_iterator(folder))
    if (item.is_directory() && IsPrivateFolderName(item.path().filename().string()))
      found.push_back(item.path().filename().string());
  return found;
}

// A process that made its list folder and ended without its clean-up, as kill -9 ends it.
void LeaveAFolderBehind(const fs::path& driveC) {
  const pid_t child = fork();
  if (child == 0) {
    // The environment and the settings are changed in the child's copy of the process; the parent
    // keeps its own.
    unsetenv("TMPDIR");
    HostSettings settings = Settings();
    settings.driveFolders = {};
    // Drives are counted from 0 for A: here, so 2 is C:, whereas SelectDrive(3) above counts from
    // 1.
    settings.driveFolders[2] = driveC.string();
    OverrideSettings(settings);
    DosFilesInit();
    _exit(PrivateListFolder().empty() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A failed ASSERT leaves just this helper, not the test that called it; the caller therefore
  // counts the folders itself.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PrivateFolderInTheProgram, AFolderLeftByKillIsClearedAtTheNextStart) {
  const fs::path work = MakeTempDir();
  LeaveAFolderBehind(work);
  ASSERT_EQ(PrivateFoldersIn(work).size(), 1u);
  const std::map<std::string, std::string> env = {{"QVELOR_DRIVE_C", work.string()}, {"TMPDIR", ""}};
  // The run starts and quits. An empty result afterwards covers both the folder left behind and
  // any that this run made for itself.
  const RunResult next = RunQvelor(files_test::ExitProgram(), {}, env, work.string());
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_TRUE(PrivateFoldersIn(work).empty());
}

}  // namespace
