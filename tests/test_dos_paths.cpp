// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "dos_fixture.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/private_list_folder.h"
#include "platform/dos/search.h"
#include "platform/dos/names.h"
#include "tests/support/ordinary_user.h"

namespace {

using dos_test::DosDriveTest;
namespace fs = std::filesystem;

// Exercises the DOS view of a host folder tree: paths typed as DOS paths are resolved to host
// folders, and host paths are turned back into DOS names. The tests change directory, search,
// create or open through DOS calls, then compare FileError, the current directory or the host's
// own file system. Drive map, current directories, FileError and the running search are state
// shared between calls, so FileError is read right after the call it belongs to and a new search
// starts with ResetSearch. Drives count from 1 for A:, so 4 is D: and 5 is E:.
class DosPaths : public DosDriveTest {
 protected:
  void SetUp() override {
    DosDriveTest::SetUp();
    MakeDir("Bilder/2024");
    MakeDir("long folder name/deeper");
    MakeDir(".hidden");
    MakeFile("a.bmp");
  }
};

struct ChangeCase {
  // Has no leading backslash; the loop puts one in front, so an empty string means the root.
  const char* start;  // as CurrentDirectory gives it
  const char* path;
  uint8_t error;
  const char* after;  // the current directory afterwards
};

TEST_F(DosPaths, ChangeDirectoryResolvesAsDos) {
  // Names match in either case and trailing blanks are dropped, while a long host name is reached
  // by its alias: "long folder name" is LON~DVCM, and its real name gives error 3. ".." in the
  // root stays in the root, and "D:" without a path changes nothing. A file, an empty path or a
  // doubled backslash gives error 3, an unknown drive 15.
  const ChangeCase cases[] = {
      {"", "BILDER", 0, "BILDER"},
      {"", "bilder", 0, "BILDER"},
      {"", "Bilder   ", 0, "BILDER"},
      {"", "\\BILDER\\2024", 0, "BILDER\\2024"},
      {"", "/bilder/2024", 0, "BILDER\\2024"},
      {"BILDER", "2024", 0, "BILDER\\2024"},
      {"BILDER\\2024", "..", 0, "BILDER"},
      {"BILDER\\2024", "..\\..", 0, ""},
      {"BILDER", "..\\LON~DVCM\\DEEPER", 0, "LON~DVCM\\DEEPER"},
      {"", "..", 0, ""},
      {"", "..\\..\\BILDER", 0, "BILDER"},
      {"BILDER", ".", 0, "BILDER"},
      {"BILDER", "\\", 0, ""},
      {"BILDER", "D:", 0, "BILDER"},
      {"", "D:\\BILDER\\", 0, "BILDER"},
      {"", "d:bilder", 0, "BILDER"},
      {"", "HID~MHGD", 0, "HID~MHGD"},
      {"BILDER", "", 3, "BILDER"},
      {"BILDER", "A.BMP", 3, "BILDER"},
      {"BILDER", "\\A.BMP", 3, "BILDER"},
      {"BILDER", "NOPE", 3, "BILDER"},
      {"BILDER", "\\NOPE\\2024", 3, "BILDER"},
      {"BILDER", "\\BILDER\\\\2024", 3, "BILDER"},
      {"BILDER", "\\long folder name", 3, "BILDER"},
      {"BILDER", "Q:\\", 15, "BILDER"},
  };
  for (const ChangeCase& c : cases) {
    // Every row begins from an absolute path, so the directory left by the row before cannot
    // influence it.
    ASSERT_TRUE(ChangeDirectory(std::string("\\") + c.start)) << c.start;
    EXPECT_EQ(c.error == 0, ChangeDirectory(c.path)) << c.path;
    // A successful change must also set FileError to 0, or an error left by an earlier row would
    // show here.
    EXPECT_EQ(c.error, FileError) << c.path;
    EXPECT_EQ(c.after, CurrentDirectory()) << c.start << " + " << c.path;
    EXPECT_EQ(4, CurrentDrive());
  }
}

TEST_F(DosPaths, EveryDriveKeepsItsOwnDirectory) {
  fs::path other = root_ / "Bilder";
  // E: lies inside D:, so the same host folder is both D:\BILDER and E:\.
  MapDrives({{'D', root_}, {'E', other}});
  SelectDrive(4);
  ASSERT_TRUE(ChangeDirectory("LON~DVCM"));
  // Without a backslash after the colon the path is relative to E:'s own directory, here still its
  // root.
  ASSERT_TRUE(ChangeDirectory("E:2024"));
  EXPECT_EQ(4, CurrentDrive()) << "a path on another drive does not select it";
  EXPECT_EQ("LON~DVCM", CurrentDirectory());
  EXPECT_TRUE(SelectDrive(5));
  EXPECT_EQ(5, CurrentDrive());
  EXPECT_EQ("2024", CurrentDirectory());
  // Drive 0 stands for the current drive: the call succeeds and E: stays selected.
  EXPECT_TRUE(SelectDrive(0));
  EXPECT_EQ(5, CurrentDrive());
  SelectDrive(7);
  EXPECT_EQ(5, CurrentDrive()) << "a drive that does not exist is not selected";
  SelectDrive(4);
  EXPECT_EQ("LON~DVCM", CurrentDirectory());
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, "E:NEW.BMP"));
  CloseFile(h);
  EXPECT_TRUE(fs::exists(root_ / "Bilder" / "2024" / "NEW.BMP")) << "relative to E:'s own directory";
}

TEST_F(DosPaths, StartsInTheHostWorkingDirectory) {
  char saved[PATH_MAX];
  // The host working directory belongs to the whole process, so it is saved here and put back at
  // the end; otherwise later tests would start in a folder of this one.
  ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
  ASSERT_EQ(0, chdir(Host("long folder name/deeper").c_str()));
  // Takes the starting drive and directory from the host's working directory, so it has to come
  // after chdir.
  DosFilesInit();
  EXPECT_EQ(4, CurrentDrive());
  EXPECT_EQ("LON~DVCM\\DEEPER", CurrentDirectory());
  ASSERT_EQ(0, chdir(saved));
}

TEST_F(DosPaths, ADirectoryThatVanishesFallsBackToItsParent) {
  ASSERT_TRUE(ChangeDirectory("\\BILDER\\2024"));
  // Removed behind the back of the DOS layer; asking for the current directory must notice that by
  // itself.
  fs::remove(Host("Bilder/2024"));
  EXPECT_EQ("BILDER", CurrentDirectory());
}

// A project keeps DOS paths: an alias must lead to the same folder whichever folders are
// added or removed beside it, in this run and in the next.
TEST_F(DosPaths, AnAliasKeepsItsFolderWhileNeighboursComeAndGo) {
  MakeDir("picture folder b");
  ASSERT_TRUE(ChangeDirectory("\\PIC~PBQC"));
  const std::string taken = DosPathFromHost(Host("picture folder b"));
  EXPECT_EQ("D:\\PIC~PBQC", taken);
  MakeDir("picture folder a");  // sorts first
  // fs::remove deletes a folder only when it is empty, so the inner one goes first.
  fs::remove(Host("long folder name/deeper"));
  fs::remove(Host("long folder name"));
  EXPECT_EQ("PIC~PBQC", CurrentDirectory());
  EXPECT_EQ(taken, DosPathFromHost(Host("picture folder b")));
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, taken + "\\NEW.BMP"));
  CloseFile(h);
  EXPECT_TRUE(fs::exists(Host("picture folder b/NEW.BMP")));
  // Both names begin alike and differ in the last letter, yet the part after the tilde differs, so
  // the two aliases do not collide.
  EXPECT_EQ("D:\\PIC~V8X4", DosPathFromHost(Host("picture folder a")));
}

TEST_F(DosPaths, HostPathsThroughTheLongestMapping) {
  MapDrives({{'D', root_}, {'E', root_ / "Bilder"}});
  EXPECT_EQ("D:\\A.BMP", DosPathFromHost(Host("a.bmp")));
  EXPECT_EQ("E:\\2024", DosPathFromHost(Host("Bilder/2024")));
  EXPECT_EQ("E:\\", DosPathFromHost(Host("Bilder")));
  EXPECT_EQ("D:\\LON~DVCM\\DEEPER", DosPathFromHost(Host("long folder name/./deeper/")));
  // The ".." is resolved before a drive is chosen: Bilder/2024/.. becomes Bilder, which is the
  // root of E:.
  EXPECT_EQ("E:\\", DosPathFromHost(Host("Bilder/2024/..")));
  // The file need not exist; a name that fits DOS is simply given in capitals.
  EXPECT_EQ("D:\\NOT-YET.TXT", DosPathFromHost(Host("not-yet.txt")));
  // The map above names no C:, and C: then stands for the host's root. Mapping C: elsewhere, as
  // below, takes that away.
  EXPECT_EQ("C:\\", DosPathFromHost("/"));
  MapDrives({{'C', root_ / "Bilder"}});
  EXPECT_EQ("", DosPathFromHost("/")) << "outside every drive";
}

TEST_F(DosPaths, ProgramFileOpensThroughItsDosPath) {
  std::string path = ProgramFilePath();
  ASSERT_EQ("C:\\", path.substr(0, 3));
  uint16_t h = 0;
  ASSERT_TRUE(OpenFileReadOnly(h, path)) << path;
  char exe[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  EXPECT_EQ(static_cast<int32_t>(fs::file_size(std::string(exe, length))), FileLength(h));
  CloseFile(h);
}

TEST_F(DosPaths, PrivateFolderIsOwnerOnlyAndGoesAway) {
  std::string folder = PrivateListFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ('\\', folder.back());
  EXPECT_EQ(folder, PrivateListFolder()) << "made once";
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, folder + "~flist1.$$$"));
  // Five characters and seven blanks make the 12 bytes that the search must report as the size.
  WriteBlock(h, 12, "A.BMP       ");
  ASSERT_TRUE(CloseFile(h));
  DirEntry entry;
  ResetSearch();
  FindEntry(folder + "~FLIST1.$$$", 0, entry);
  EXPECT_EQ(0, FileError);
  EXPECT_EQ(12, entry.Size);

  // The closing backslash is cut off first; otherwise the search for the last backslash would find
  // it and leave an empty name.
  std::string last = folder.substr(0, folder.size() - 1);
  std::string name = last.substr(last.rfind('\\') + 1);
  fs::path host = fs::temp_directory_path() / name;
  ASSERT_TRUE(fs::is_directory(host)) << host;
  struct stat info {};
  ASSERT_EQ(0, stat(host.c_str(), &info));
  EXPECT_EQ(0700u, info.st_mode & 0777);
  // The list file is still inside, so shutdown has to remove the folder together with its
  // contents.
  DosFilesShutdown();
  EXPECT_FALSE(fs::exists(host));
  EXPECT_NE(folder, PrivateListFolder()) << "a new one after shutdown";
  DosFilesShutdown();
}

TEST_F(DosPaths, PrivateFolderStaysReachableWhenTheTemporaryFoldersAreOnNoDrive) {
  // Ends any private folder made earlier, so the next request chooses a place under the new drive
  // map.
  DosFilesShutdown();
  MapDrives({{'C', Host("Bilder/2024")}});
  std::string folder = PrivateListFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ("C:\\QV", folder.substr(0, 5));
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, folder + "~dlist2.$$$"));
  ASSERT_TRUE(CloseFile(h));
  DosFilesShutdown();
  EXPECT_TRUE(fs::is_empty(Host("Bilder/2024"))) << "nothing left in the drive's folder";
}

// Folders of eight characters, depth k, give the DOS path D:\\ABCDEFGH\\... of 9k + 2 characters.
std::string Deep(int depth) {
  std::string path;
  // The slash is left out before the first name: Deep(2) is ABCDEFGH/ABCDEFGH, 9k - 1 characters
  // for depth k.
  for (int i = 0; i < depth; ++i) path.append(i ? "/" : "").append("ABCDEFGH");
  return path;
}

// A DOS path holds 255 characters: nothing deeper is entered, named, listed or made.
TEST_F(DosPaths, NoPathLongerThanADosPathIsEnteredOrHandedOut) {
  MakeDir(Deep(30));
  MakeFile(Deep(27) + "/A.BMP");         // D:\\...\\A.BMP: 251 characters
  MakeFile(Deep(27) + "/ABCDEFGH.BMP");  // 258
  MakeFile(Deep(28) + "/B");             // 256
  std::string dos = std::string("\\").append(Deep(28));
  std::replace(dos.begin(), dos.end(), '/', '\\');
  ASSERT_TRUE(ChangeDirectory(dos)) << "254 characters";
  // 28 levels give 9 * 28 - 1 = 251, because CurrentDirectory leaves out the "D:\" that makes it
  // 254.
  EXPECT_EQ(251u, CurrentDirectory().size());
  // The folder exists on the host, but level 29 would need 9 * 29 + 2 = 263 characters.
  EXPECT_FALSE(ChangeDirectory("ABCDEFGH"));
  EXPECT_EQ(3, FileError);
  EXPECT_FALSE(ChangeDirectory(dos + "\\ABCDEFGH\\ABCDEFGH"));
  EXPECT_EQ(3, FileError);
  EXPECT_EQ(251u, CurrentDirectory().size()) << "stays where it was";
  ResetSearch();
  std::vector<std::string> listed;
  // The comma runs the search first and then tests FileError, so the loop ends at the first
  // failure without adding an entry. Attribute 0x10 includes folders.
  for (DirEntry e; FindEntry("*.*", 0x10, e), FileError == 0;) listed.push_back(e.Name);
  EXPECT_EQ((std::vector<std::string>{".", ".."}), listed) << "no B, no ABCDEFGH";
  ASSERT_TRUE(ChangeDirectory(".."));
  ResetSearch();
  EXPECT_EQ("A.BMP", FindName("*.BMP"));
  // Continues the search begun above; a ResetSearch in between would find A.BMP again.
  EXPECT_EQ("", FindName("*.BMP")) << "ABCDEFGH.BMP would make 258 characters";
  uint16_t h = 0;
  EXPECT_FALSE(OpenFileReadOnly(h, "ABCDEFGH.BMP"));
  EXPECT_EQ(3, FileError);
  // The folder at depth 27 takes 245 characters; a backslash and these 11 make 257, too many.
  // NEW.BMP below comes to 253.
  EXPECT_FALSE(CreateFile(h, "NEWNAME.BMP"));
  EXPECT_EQ(3, FileError);
  EXPECT_FALSE(fs::exists(Host(Deep(27) + "/NEWNAME.BMP")));
  ASSERT_TRUE(CreateFile(h, "NEW.BMP")) << "255 characters fit";
  CloseFile(h);
}

// A program started deeper than a DOS path reaches begins in the deepest folder that fits.
TEST_F(DosPaths, AWorkingDirectoryTooDeepStartsWhereThePathStillFits) {
  MakeDir(Deep(30));
  char saved[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
  ASSERT_EQ(0, chdir(Host(Deep(30)).c_str()));
  DosFilesInit();
  ASSERT_EQ(0, chdir(saved));
  EXPECT_EQ(4, CurrentDrive());
  // Depth 28 again, two levels above the folder the program was started in.
  EXPECT_EQ(251u, CurrentDirectory().size());
}

// Permissions as an ordinary user sees them (root reads every folder).
class DosPermissions : public DosPaths {
 protected:
  void SetUp() override {
    DosPaths::SetUp();
    MakeDir("locked/inner");
    MakeDir("locked/Long Folder/deeper");
    MakeFile("locked/pic.bmp", "picture");
    MakeDir("closed");
    MakeFile("closed/in.bmp");
  }
  // The test's own folders: the owner's bits stand for what mode 711 and 000 give other users.
  void Lock() {
    // Write and enter without read: names cannot be listed, but files can still be created, which
    // a test below relies on.
    fs::permissions(Host("locked"), fs::perms(0311));
    fs::permissions(Host("closed"), fs::perms::none);
  }
  // Collects names until FileError is set, so an empty result can mean no match as well as a
  // refused search. Resets the running search first.
  std::vector<std::string> Listed(const std::string& pattern) {
    std::vector<std::string> names;
    ResetSearch();
    for (;;) {
      DirEntry entry;
      FindEntry(pattern, 0x10, entry);
      if (FileError != 0) return names;
      names.push_back(entry.Name);
    }
  }
};

// A folder of mode 711 may be entered but not listed: the names below it are tried directly.
TEST_F(DosPermissions, AFolderThatCannotBeListedStillLeadsToWhatLiesBelow) {
  QV_RUN_AS_ORDINARY_USER();
  Lock();
  // The host names are in small letters, and with no listing to compare against, the capitals
  // typed here must still lead to them.
  EXPECT_TRUE(ChangeDirectory("\\LOCKED\\INNER")) << int(FileError);
  EXPECT_EQ("LOCKED\\INNER", CurrentDirectory());
  EXPECT_TRUE(ChangeDirectory("..\\inner\\.."));
  EXPECT_EQ("LOCKED", CurrentDirectory());
  EXPECT_EQ((std::vector<std::string>{".", ".."}), Listed("*.*")) << "the way out is listed";
  ResetSearch();
  EXPECT_EQ("PIC.BMP", FindName("pic.bmp")) << "a typed name is found";
  uint16_t h = 0;
  ASSERT_TRUE(OpenFileReadOnly(h, "D:\\LOCKED\\PIC.BMP"));
  CloseFile(h);
  ASSERT_TRUE(CreateFile(h, "\\LOCKED\\NEW.BMP"));
  CloseFile(h);
  EXPECT_TRUE(fs::exists(Host("locked/NEW.BMP")));
  // A missing name gives error 3 even where the folder cannot be listed, not the 5 of a folder
  // that refuses access.
  EXPECT_FALSE(ChangeDirectory("\\LOCKED\\NOPE"));
  EXPECT_EQ(3, FileError);
  EXPECT_EQ("LOCKED", CurrentDirectory());
}

// The selector saves the caller's directory as a DOS path and returns to it by that path, even
// through a folder that cannot be listed and down to a long name shown under its alias.
TEST_F(DosPermissions, ADirectoryShownBelowAnUnlistedFolderCanBeReturnedTo) {
  QV_RUN_AS_ORDINARY_USER();
  Lock();
  char saved[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
  ASSERT_EQ(0, chdir(Host("locked/Long Folder/deeper").c_str()));
  DosFilesInit();
  ASSERT_EQ(0, chdir(saved));
  const std::string here = CurrentDirectory();
  // The alias is computed from the long name alone, so the expected path needs no listing of the
  // locked folder.
  EXPECT_EQ("LOCKED\\" + MakeAlias("Long Folder") + "\\DEEPER", here);
  ASSERT_TRUE(ChangeDirectory("\\"));
  EXPECT_TRUE(ChangeDirectory("\\" + here)) << int(FileError);
  EXPECT_EQ(here, CurrentDirectory());
}

// A folder that cannot be read at all (mode 000) is refused as DOS refuses it: access denied,
// and the current directory stays.
TEST_F(DosPermissions, AFolderThatCannotBeReadIsNotEntered) {
  QV_RUN_AS_ORDINARY_USER();
  Lock();
  ASSERT_TRUE(ChangeDirectory("\\BILDER"));
  // Absolute, relative, and with drive and closing backslash: each spelling must meet the same
  // refusal.
  for (const char* path : {"\\CLOSED", "..\\closed", "D:\\CLOSED\\"}) {
    EXPECT_FALSE(ChangeDirectory(path)) << path;
    EXPECT_EQ(5, FileError) << path;
    EXPECT_EQ("BILDER", CurrentDirectory()) << path;
  }
  uint16_t h = 0;
  EXPECT_FALSE(OpenFileReadOnly(h, "\\CLOSED\\IN.BMP"));
  // Asks for some error without fixing which one.
  EXPECT_NE(0, FileError);
}

}  // namespace
