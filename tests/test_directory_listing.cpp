// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/private_list_folder.h"
#include "platform/settings.h"
#include "selector/directory_listing.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct DriveRecordCase {
  char letter;
  int32_t capacityKb;
  const char* record;
};

// GoogleTest finds this by the argument's type and prints it as the parameter of a failed case.
std::ostream& operator<<(std::ostream& os, const DriveRecordCase& c) {
  return os << c.letter << " " << c.capacityKb << " KB";
}

class DriveRecords : public testing::TestWithParam<DriveRecordCase> {};

// Capacities below 10000 KB show two decimals and larger ones whole megabytes, right-aligned in
// four columns: 9999 / 1024 gives 9.76, 10000 / 1024 gives 10. A half rounds up, so 10752 KB,
// which is 10.5 MB, reads 11.
TEST_P(DriveRecords, ShowMegabytesInTwelveCharacters) {
  EXPECT_EQ(DriveRecordText(GetParam().letter, GetParam().capacityKb), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DriveRecords,
    testing::Values(DriveRecordCase{'A', 1470, "A:\\ (1.44M) "}, DriveRecordCase{'B', 1230, "B:\\ (1.20M) "},
                    DriveRecordCase{'A', 320, "A:\\ (0.31M) "}, DriveRecordCase{'C', 9216, "C:\\ (9.00M) "},
                    DriveRecordCase{'C', 9999, "C:\\ (9.76M) "}, DriveRecordCase{'C', 10000, "C:\\ (  10M) "},
                    DriveRecordCase{'D', 665600, "D:\\ ( 650M) "},
                    DriveRecordCase{'E', 2096128, "E:\\ (2047M) "},
                    DriveRecordCase{'F', 10752, "F:\\ (  11M) "}, DriveRecordCase{'G', 0, "G:\\ (0.00M) "},
                    // a host disk of terabytes: the text is cut, not widened
                    DriveRecordCase{'H', 2000000000, "H:\\ (1953125"}));

// SortRecords works in place on one block of 12-byte records laid end to end, so the names are
// padded and joined first and cut apart again every 12 bytes. An unpadded name would shift the
// records behind it.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::string block;
  for (const std::string& n : names) block += PadRecord(n);
  SortRecords(block.data(), static_cast<uint16_t>(names.size()));
  std::vector<std::string> out;
  for (size_t i = 0; i < names.size(); ++i) out.push_back(block.substr(i * 12, 12));
  return out;
}

std::vector<std::string> Padded(std::vector<std::string> names) {
  for (std::string& n : names) n = PadRecord(n);
  return names;
}

// In byte order the dot (2Eh) comes before the digits, the digits before the capitals and the
// underscore (5Fh) after Z (5Ah), which is why ".." leads and _X.BMP follows Z.BMP.
TEST(SortRecords, OrdersByTheBytesOfTheBlankPaddedRecord) {
  EXPECT_EQ(Sorted({"AB.BMP", "A.BMP"}), Padded({"A.BMP", "AB.BMP"}));
  EXPECT_EQ(Sorted({"_X.BMP", "Z.BMP"}), Padded({"Z.BMP", "_X.BMP"}));
  EXPECT_EQ(Sorted({"1999", "ABC", "..", "0"}), Padded({"..", "0", "1999", "ABC"}));
  // Bytes above 7Fh (code page 437 letters such as Ä) sort after every ASCII name.
  EXPECT_EQ(Sorted({"\x8E"
                    "RGER",
                    "ZZZ", "A"}),
            Padded({"A", "ZZZ",
                    "\x8E"
                    "RGER"}));
}

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// Drive D: is a fresh host folder; C: stays the host root, where the private list folder lives.
class Listing : public testing::Test {
 protected:
  // The settings go in before DosFilesInit, and the drive is selected before the directory is
  // changed, because the path names no drive. Folders are indexed from 0, so D: is entry 3, while
  // SelectDrive counts from 1 and takes 4.
  void SetUp() override {
    root_ = MakeTempDir();
    ASSERT_FALSE(root_.empty());
    HostSettings settings;
    settings.driveFolders['D' - 'A'] = root_.string();
    OverrideSettings(settings);
    DosFilesInit();
    ASSERT_TRUE(SelectDrive(4));
    ASSERT_EQ(CurrentDrive(), 4);
    ASSERT_TRUE(ChangeDirectory("\\"));
    programDir_ = PrivateListFolder();
  }
  // The list files lie in the private list folder on C:, not under root_, so deleting root_ alone
  // would leave them behind.
  void TearDown() override {
    if (built_) RemoveListFiles(lists_, programDir_);
    fs::remove_all(root_);
  }

  // built_ is set only once the files exist, and before the lists are filled, so TearDown removes
  // them however the test goes on.
  void Build(const std::string& pattern) {
    ASSERT_TRUE(CreateListFiles(lists_, programDir_));
    built_ = true;
    BuildLists(lists_, pattern);
  }
  std::vector<std::string> Records(int slot, uint16_t count) {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < count; ++i) out.push_back(ReadListRecord(lists_.handles[slot], i));
    return out;
  }
  std::vector<std::string> Files() { return Records(FileListSorted, lists_.FileCount); }
  // The sorted directory list starts with DriveCount drive records, and the subdirectories follow
  // them. DirCount counts both.
  std::vector<std::string> Subdirectories() {
    std::vector<std::string> all = Records(DirListSorted, lists_.DirCount);
    return {all.begin() + lists_.DriveCount, all.end()};
  }

  fs::path root_;
  std::string programDir_;
  ListFiles lists_;
  // True while list files may be left for TearDown to remove; a test that removes them itself for
  // good clears it.
  bool built_ = false;
};

TEST_F(Listing, RootListsDrivesThenSortedSubdirectoriesWithoutDotDot) {
  for (const char* d : {"ZETA", "alpha", "9LIVES", ".hidden", "_under"}) fs::create_directory(root_ / d);
  Touch(root_ / "plain.bmp");  // files are not directories
  Build("*.*");
  EXPECT_EQ(lists_.CurrentPath, "D:\\");
  EXPECT_EQ(Subdirectories(), Padded({"9LIVES", "ALPHA", "ZETA", "_UNDER"}));
  // Drive records first, in letter order, only for drives that exist: C: (host root) and D:.
  std::vector<std::string> drives = Records(DirListSorted, lists_.DriveCount);
  ASSERT_GE(drives.size(), 2u);
  for (size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].substr(1, 4), ":\\ (") << drives[i];
    if (i > 0) {
      EXPECT_LT(drives[i - 1][0], drives[i][0]);
    }
  }
  EXPECT_NE(std::find_if(drives.begin(), drives.end(), [](const std::string& r) { return r[0] == 'D'; }),
            drives.end());
  // Five folders were made; .hidden is left out and a root has no "..", which leaves four.
  EXPECT_EQ(lists_.DirCount, lists_.DriveCount + 4);
}

TEST_F(Listing, SubdirectoryListsDotDotBeforeDigitsAndLetters) {
  fs::create_directories(root_ / "top" / "0sub");
  fs::create_directories(root_ / "top" / "child");
  fs::create_directories(root_ / "top" / ".git");
  ASSERT_TRUE(ChangeDirectory("TOP"));
  Build("*.*");
  EXPECT_EQ(lists_.CurrentPath, "D:\\TOP");
  EXPECT_EQ(Subdirectories(), Padded({"..", "0SUB", "CHILD"}));
}

TEST_F(Listing, FilesMatchThePatternSorted) {
  for (const char* f : {"b.bmp", "A.BMP", "ab.bmp", "c.qvx", ".secret.bmp"}) Touch(root_ / f);
  // Matches the pattern by name but is a directory, so it must not appear among the files. The
  // file .secret.bmp is left out as well, for its leading dot.
  fs::create_directory(root_ / "dir.bmp");
  Build("*.bmp");
  EXPECT_EQ(Files(), Padded({"A.BMP", "AB.BMP", "B.BMP"}));
}

TEST_F(Listing, OneFileAndNoFiles) {
  Touch(root_ / "only.bmp");
  Build("*.bmp");
  EXPECT_EQ(Files(), Padded({"ONLY.BMP"}));
  // The first set of list files goes away before Build creates the next in the same folder.
  RemoveListFiles(lists_, programDir_);
  Build("*.qvx");
  EXPECT_EQ(lists_.FileCount, 0);
  // Past the end of a list a record reads as twelve blanks.
  EXPECT_EQ(ReadListRecord(lists_.handles[FileListSorted], 0), std::string(12, ' '));
  EXPECT_EQ(FileLength(lists_.handles[FileListSorted]), 0);
}

struct ManyFilesCase {
  int count;
  bool sorted;
};

std::ostream& operator<<(std::ostream& os, const ManyFilesCase& c) { return os << c.count << " files"; }

class ManyFiles : public Listing, public testing::WithParamInterface<ManyFilesCase> {};

// Upper-case host names come before lower-case ones in directory order, but after them once
// sorted as DOS names, so the two orders differ.
TEST_P(ManyFiles, AreSortedUpTo5460AndLeftInDirectoryOrderBeyond) {
  const int count = GetParam().count;
  for (int i = 0; i < count; ++i) {
    // Adding 10000 and dropping the first digit pads the number to four digits: 7 becomes 10007,
    // then 0007. Odd numbers make names like Z0007.BMP, even ones a0008.bmp, so the two kinds
    // alternate.
    std::string digits = std::to_string(10000 + i).substr(1);
    Touch(root_ / (i % 2 ? "Z" + digits + ".BMP" : "a" + digits + ".bmp"));
  }
  Build("*.BMP");
  ASSERT_EQ(lists_.FileCount, count);
  std::vector<std::string> shown = Files();
  std::vector<std::string> directoryOrder = Records(FileListUnsorted, lists_.FileCount);
  std::vector<std::string> expected = directoryOrder;
  if (GetParam().sorted) std::stable_sort(expected.begin(), expected.end());
  // If the directory order already began with A, the sorted and unsorted lists could be equal and
  // the test would prove nothing.
  EXPECT_NE(directoryOrder.front()[0], 'A');
  EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Boundary, ManyFiles,
                         testing::Values(ManyFilesCase{5460, true}, ManyFilesCase{5461, false}));

TEST_F(Listing, RemoveListFilesLeavesNothingBehind) {
  Build("*.*");
  RemoveListFiles(lists_, programDir_);
  // Keeps TearDown from removing the files a second time.
  built_ = false;
  for (int slot = 0; slot < 4; ++slot) {
    uint16_t handle = 0;
    EXPECT_FALSE(OpenFileReadOnly(handle, programDir_ + ListFileName(slot))) << ListFileName(slot);
  }
}

TEST_F(Listing, CreateListFilesFailsInAFolderThatCannotTakeThem) {
  EXPECT_FALSE(CreateListFiles(lists_, "D:\\NOSUCH\\"));
  // The parentheses around the array keep the macro from splitting its arguments at the comma in
  // the template list.
  EXPECT_EQ(lists_.created, (std::array<bool, 4>{}));
  // A folder where the second name is taken by a directory fails after the first file, which
  // RemoveListFiles takes away again.
  fs::create_directories(root_ / "ro" / "~flist2.$$$");
  ListFiles partial;
  EXPECT_FALSE(CreateListFiles(partial, "D:\\RO\\"));
  // Only slot 0 is marked as created. The fixture's lists_ and built_ play no part here, so the
  // test has to remove that file itself.
  EXPECT_EQ(partial.created, (std::array<bool, 4>{true, false, false, false}));
  RemoveListFiles(partial, "D:\\RO\\");
  EXPECT_FALSE(fs::exists(root_ / "ro" / "~flist1.$$$"));
}

}  // namespace
