// SPDX-License-Identifier: GPL-3.0-or-later
// Files written whole or not at all, and the hook that fails them like a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/search.h"
#include "platform/dos/write_faults.h"
#include "tests/support/ordinary_user.h"

namespace {

namespace fs = std::filesystem;
using dos_test::DosDriveTest;

class WholeFiles : public DosDriveTest {
 protected:
  // The fault setting outlives a test, and TearDown also runs after a failed ASSERT, so clearing
  // it here keeps a fault from reaching the next test.
  void TearDown() override {
    InjectWriteFault(WriteFault::None);
    DosDriveTest::TearDown();
  }

  // Every name in the folder, hidden ones included: what a viewer or a backup would find.
  std::vector<std::string> HostNames() const {
    // A directory_iterator gives names in no fixed order, hence the sort. It does not descend: for
    // a subfolder only the folder's own name appears.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(root_)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The full life of a save: create, write, then commit or abandon. The length passes through
  // uint16_t, so content must stay below 65536 bytes; the longest used here has 20000.
  bool Save(const std::string& name, const std::string& content) {
    uint16_t h = 0;
    if (!CreateFileWhole(h, name)) return false;
    WriteBlock(h, static_cast<uint16_t>(content.size()), content.data());
    // A failed write is seen only through FileError. The handle must then be abandoned, never
    // committed, or the cut-off content would take the final name. Callers read FileError after
    // Save, so the write's code has to survive AbandonFile.
    if (FileError != 0) {
      AbandonFile(h);
      return false;
    }
    return CommitFile(h);
  }
};

TEST_F(WholeFiles, TheFinalNameAppearsOnlyWhenCommitted) {
  MakeFile("OLD.BIN", "earlier content");
  // Two saves are open at once, one for a new name and one over an existing file, to show that
  // neither is visible before its commit.
  uint16_t fresh = 0, over = 0;
  ASSERT_TRUE(CreateFileWhole(fresh, "NEW.BIN"));
  ASSERT_TRUE(CreateFileWhole(over, "OLD.BIN"));
  WriteBlock(fresh, 3, "abc");
  WriteBlock(over, 3, "def");
  EXPECT_FALSE(fs::exists(Host("NEW.BIN")));
  EXPECT_EQ(ReadHost("OLD.BIN"), "earlier content");
  ResetSearch();
  // FindName steps through the matches: the first call gives OLD.BIN and the second an empty
  // string for the end of the list. NEW.BIN is therefore not listed yet either.
  EXPECT_EQ(FindName("*.*"), "OLD.BIN") << "the temporaries are hidden from DOS listings";
  EXPECT_EQ(FindName("*.*"), "");
  ResetSearch();
  ASSERT_TRUE(CommitFile(fresh));
  ASSERT_TRUE(CommitFile(over));
  EXPECT_EQ(ReadHost("NEW.BIN"), "abc");
  EXPECT_EQ(ReadHost("OLD.BIN"), "def");
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"NEW.BIN", "OLD.BIN"})) << "no temporary is left";
}

TEST_F(WholeFiles, ClosingOrAbandoningLeavesTheEarlierFile) {
  MakeFile("OLD.BIN", "earlier content");
  uint16_t h = 0;
  ASSERT_TRUE(CreateFileWhole(h, "OLD.BIN"));
  WriteBlock(h, 3, "abc");
  AbandonFile(h);
  ASSERT_TRUE(CreateFileWhole(h, "NEW.BIN"));
  // CloseFile succeeds, but closing is not committing: NEW.BIN never appears and its temporary
  // goes, just as with AbandonFile.
  EXPECT_TRUE(CloseFile(h));
  EXPECT_EQ(ReadHost("OLD.BIN"), "earlier content");
  EXPECT_EQ(HostNames(), std::vector<std::string>{"OLD.BIN"});
  EXPECT_FALSE(CommitFile(h));  // the handle is gone
  EXPECT_EQ(FileError, 6);
}

TEST_F(WholeFiles, ReplacingKeepsTheFilesPermissions) {
  MakeFile("SHARED.BIN");
  // Mode 0640 differs from the 0644 a fresh file gets under the common umask 022, so a match shows
  // that the mode was carried over from the replaced file.
  fs::permissions(Host("SHARED.BIN"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(Save("SHARED.BIN", "new"));
  EXPECT_EQ(fs::status(Host("SHARED.BIN")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(WholeFiles, RefusesWithTheCodesOfCreateFile) {
  MakeFile("READONLY.BMP");
  MakeReadOnly("READONLY.BMP");
  MakeDir("BILDER");
  const struct {
    const char* name;
    uint8_t error;
  } cases[] = {
      {"READONLY.BMP", 5}, {"BILDER", 5}, {"NOPE\\A.BMP", 3}, {"Q:\\A.BMP", 15}, {"A?.BMP", 3}, {"..", 5},
  };
  for (const auto& c : cases) {
    // Each name is tried with both functions, and FileError is read after each call because the
    // next one sets it again. A refusal must come at creation, before any temporary is left in the
    // folder.
    uint16_t h = 0;
    uint16_t created = 0;
    EXPECT_FALSE(CreateFileWhole(h, c.name)) << c.name;
    EXPECT_EQ(FileError, c.error) << c.name;
    EXPECT_EQ(CreateFile(created, c.name), false) << c.name;
    EXPECT_EQ(FileError, c.error) << "as CreateFile: " << c.name;
  }
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"BILDER", "READONLY.BMP"}));
}

// Root may write into any folder; the fallback only matters for other users.
TEST_F(WholeFiles, AFolderClosedToNewFilesStillLetsAFileBeWrittenOver) {
  QV_RUN_AS_ORDINARY_USER();
  MakeDir("KEPT");
  MakeFile("KEPT/OLD.BIN", "earlier content");
  // The folder is closed only after OLD.BIN exists, since an ordinary user can add no entry to it
  // afterwards.
  MakeReadOnly("KEPT");
  // The new text is shorter than the old: without the cut, "later" written over "earlier content"
  // would leave "laterer content".
  EXPECT_TRUE(Save("KEPT\\OLD.BIN", "later"));
  EXPECT_EQ(ReadHost("KEPT/OLD.BIN"), "later") << "cut to the new length";
  const std::string longer(5000, 'n');
  EXPECT_TRUE(Save("KEPT\\OLD.BIN", longer));
  EXPECT_TRUE(ReadHost("KEPT/OLD.BIN") == longer);
  // The fallback needs a file to write over. A new name needs a new folder entry, so it is
  // refused.
  EXPECT_FALSE(Save("KEPT\\NEW.BIN", "x"));
  EXPECT_EQ(FileError, 5);
}

// There the old file is written over: a full disk, at any stage, must still leave it whole.
TEST_F(WholeFiles, AFullDiskLeavesAFileOfAClosedFolderAsItWas) {
  QV_RUN_AS_ORDINARY_USER();
  MakeDir("KEPT");
  const std::string old(3000, 'o');
  MakeFile("KEPT/OLD.BIN", old);
  MakeReadOnly("KEPT");
  // Longer than the old 3000 bytes, so writing it over the file needs extra room on the disk.
  const std::string later(20000, 'l');
  // AfterBytes stops 1000 bytes into the new content. Had these gone straight into the old file, a
  // third of it would already be lost.
  const struct {
    WriteFault fault;
    int64_t count;
  } hooks[] = {{WriteFault::AfterBytes, 1000}, {WriteFault::AtCreate, 1}, {WriteFault::AtCommit, 1}};
  for (const auto& hook : hooks) {
    InjectWriteFault(hook.fault, hook.count);
    EXPECT_FALSE(Save("KEPT\\OLD.BIN", later)) << static_cast<int>(hook.fault);
    EXPECT_TRUE(ReadHost("KEPT/OLD.BIN") == old) << "changed, fault " << static_cast<int>(hook.fault);
  }
  InjectWriteFault(WriteFault::None);
  // A disk that cannot give room for the new bytes: files may not grow past 8 KB.
  signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered, so it can be raised again without privileges. 8192 lies
  // between the old 3000 bytes and the new 20000. SIGXFSZ is ignored because by default it would
  // end the process instead of letting the write fail.
  rlimit before {};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  small.rlim_cur = 8192;
  setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept and checked later, so that the limit and the signal, which hold for the
  // whole process, are restored before any expectation can report.
  const bool saved = Save("KEPT\\OLD.BIN", later);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(ReadHost("KEPT/OLD.BIN") == old) << "changed by a refused reservation";
  EXPECT_EQ(HostNames(), std::vector<std::string>{"KEPT"});
}

// A full disk at every stage of a save: reported, the earlier file untouched, nothing else left.
TEST_F(WholeFiles, AFullDiskAtAnyStageLeavesTheEarlierFile) {
  // The count of AfterBytes is the number of bytes that still get through: with 5, only the last
  // byte of "123456" fails. Failures while writing give code 1, those at creation and commit code
  // 5.
  const struct {
    const char* what;
    WriteFault fault;
    int64_t count;
    uint8_t error;
  } cases[] = {
      {"creating", WriteFault::AtCreate, 1, 5},
      {"at the first byte", WriteFault::AfterBytes, 0, 1},
      {"in the middle", WriteFault::AfterBytes, 3, 1},
      {"at the last byte", WriteFault::AfterBytes, 5, 1},
      {"taking the name", WriteFault::AtCommit, 1, 5},
  };
  for (const auto& c : cases) {
    MakeFile("OLD.BIN", "earlier content");
    InjectWriteFault(c.fault, c.count);
    EXPECT_FALSE(Save("OLD.BIN", "123456")) << c.what;
    EXPECT_EQ(FileError, c.error) << c.what;
    // A fault that has struck stays in force, so a second save under another name fails too.
    EXPECT_FALSE(Save("NEW.BIN", "123456")) << c.what << ": the disk stays full";
    InjectWriteFault(WriteFault::None);
    EXPECT_EQ(ReadHost("OLD.BIN"), "earlier content") << c.what;
    EXPECT_EQ(HostNames(), std::vector<std::string>{"OLD.BIN"}) << c.what;
  }
}

TEST_F(WholeFiles, TheHookCountsAcrossSavesAndSparesOtherWrites) {
  // ONE.BIN uses 5 of the 8 bytes and leaves 3. The 10 bytes of LIST.BIN go through CreateFile and
  // are not charged, then TWO.BIN needs 5 and fails.
  InjectWriteFault(WriteFault::AfterBytes, 8);
  EXPECT_TRUE(Save("ONE.BIN", "12345"));
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, "LIST.BIN"));
  WriteBlock(h, 10, "0123456789");
  EXPECT_EQ(FileError, 0) << "a file written in place is no save";
  CloseFile(h);
  EXPECT_FALSE(Save("TWO.BIN", "12345"));
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"LIST.BIN", "ONE.BIN"}));
}

TEST_F(WholeFiles, TheHookIsReadFromItsSetting) {
  // "bytes:4" is just enough for "abcd", so only the second save fails; "create:2" lets one
  // creation pass. A zero count for create, a negative or unreadable number and an unknown word
  // set no fault.
  const struct {
    const char* text;
    bool firstSaved;
    bool secondSaved;
  } cases[] = {
      {"", true, true},           {"bytes:4", true, false}, {"bytes:3", false, false},
      {"create:2", true, false},  {"commit:1", false, false}, {"create:0", true, true},
      {"bytes:-1", true, true},   {"bytes:x", true, true},  {"often", true, true},
  };
  for (const auto& c : cases) {
    // Text that sets no fault must also clear the previous one: "create:0" follows "commit:1" and
    // both its saves succeed.
    InjectWriteFaultFromText(c.text);
    EXPECT_EQ(Save("A.BIN", "abcd"), c.firstSaved) << c.text;
    EXPECT_EQ(Save("B.BIN", "ab"), c.secondSaved) << c.text;
    // fs::remove just returns false for a missing file, so this also works after a failed save.
    // Each round thus starts with new names.
    fs::remove(Host("A.BIN"));
    fs::remove(Host("B.BIN"));
  }
}

}  // namespace
