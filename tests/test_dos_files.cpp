// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "platform/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/search.h"
#include "tests/support/run_program.h"

namespace {

using dos_test::DosDriveTest;

// Runs the DOS-style file calls, the directory search and the drive sizes against a scratch host
// folder that the fixture presents as drive D:. The calls report through the shared FileError, so
// a test reads it straight after the call it judges, before another call can overwrite it. The
// search also keeps its place between calls, which is why the search tests reset it before they
// start. The last test goes through the whole program: a script of keys and clicks drives it, and
// the project it saves shows which names the file layer handed out.
class DosFiles : public DosDriveTest {};

TEST_F(DosFiles, WrittenBytesReadBackWithSeekLengthAndEnd) {
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, "DATA.BIN"));
  WriteBlock(h, 5, "hello");
  WriteByte(h, 0x7F);
  // A word is stored low byte first, so 0xBEEF lands as EF BE; the 5, 1 and 2 bytes written leave
  // the pointer at 8.
  WriteWord(h, 0xBEEF);
  EXPECT_EQ(0, FileError);
  EXPECT_EQ(8, FilePosition(h));
  ASSERT_TRUE(CloseFile(h));
  EXPECT_EQ(std::string("hello\x7F\xEF\xBE", 8), ReadHost("DATA.BIN"));

  ASSERT_TRUE(OpenFile(h, "data.bin"));
  SeekFile(h, 5);
  EXPECT_EQ(0x7F, ReadByte(h));
  EXPECT_EQ(8, FileLength(h));
  EXPECT_EQ(6, FilePosition(h)) << "FileLength moves the pointer back";
  EXPECT_FALSE(AtEndOfFile(h));
  EXPECT_EQ(0xBEEF, ReadWord(h));
  EXPECT_TRUE(AtEndOfFile(h)) << "right after the last byte";

  char buffer[4] = {'a', 'b', 'c', 'd'};
  ReadBlock(h, 4, buffer);
  EXPECT_EQ(0, FileError) << "reading at the end is no error";
  EXPECT_EQ(std::string("abcd"), std::string(buffer, 4)) << "and leaves the buffer alone";

  // Offset 3 is the second l of hello, so four bytes from there cross the block, the single byte
  // and the low half of the word.
  SeekFile(h, 3);
  ReadBlock(h, 4, buffer);
  EXPECT_EQ(std::string("lo\x7F\xEF", 4), std::string(buffer, 4));
  EXPECT_TRUE(CloseFile(h));
}

TEST_F(DosFiles, CreateTruncatesAndKeepsTheCaseOfNewNames) {
  MakeFile("OLD.BMP", "old content");
  MakeFile("long picture name.bmp", "long content");
  uint16_t h = 0;
  // In turn: a new name keeps its typed case, Old.bmp empties the existing OLD.BMP without
  // renaming it, the alias empties the long-named file, padding blanks fall away, and an overlong
  // name is cut to eight and three characters.
  const char* names[] = {"haus01.bmp", "Old.bmp", "LON~S53E.BMP", "NEW.BMP     ", "longfilename.bitmap"};
  for (const char* name : names) {
    ASSERT_TRUE(CreateFile(h, name)) << name;
    CloseFile(h);
  }
  std::vector<std::string> onHost;
  for (const auto& item : dos_test::fs::directory_iterator(root_)) onHost.push_back(item.path().filename());
  // A directory iterator promises no order, so the names are sorted; bytewise, capitals come
  // before small letters.
  std::sort(onHost.begin(), onHost.end());
  EXPECT_EQ((std::vector<std::string>{"NEW.BMP", "OLD.BMP", "haus01.bmp", "long picture name.bmp", "longfile.bit"}),
            onHost);
  EXPECT_EQ("", ReadHost("OLD.BMP"));
  EXPECT_EQ("", ReadHost("long picture name.bmp")) << "an alias reaches the long name";
}

TEST_F(DosFiles, NamesInCodePage437MeetUtf8HostNames) {
  MakeFile("müll.bmp", "abc");
  uint16_t h = 0;
  // The typed name is code page 437 and the host name UTF-8, so the match needs both the
  // conversion and a case folding that covers ü.
  ASSERT_TRUE(OpenFileReadOnly(h, Cp437("MÜLL.BMP")));
  EXPECT_EQ(3, FileLength(h));
  CloseFile(h);
  ASSERT_TRUE(CreateFile(h, Cp437("Größe.bmp")));
  CloseFile(h);
  EXPECT_TRUE(dos_test::fs::exists(Host("Größe.bmp")));
}

// One name with the FileError expected from each of the three ways to open it; 0 means the call
// must also return true.
struct OpenCase {
  const char* name;
  uint8_t readWriteError;
  uint8_t readOnlyError;
  uint8_t createError;
};

// The codes are the DOS ones: 2 file not found, 3 path not found, 5 access denied, 15 invalid
// drive. A malformed name such as A+B.BMP gives 2 on opening, since no file can carry it, but 3 on
// creation. The FIFO must be refused with 5; an ordinary blocking open for reading would wait
// there for a writer.
TEST_F(DosFiles, OpenAndCreateRefuseWithTheDosCodes) {
  MakeFile("DATA.BIN", "1234");
  MakeFile("READONLY.BMP");
  MakeReadOnly("READONLY.BMP");
  MakeDir("BILDER");
  MakeFifo("FIFO");
  const OpenCase cases[] = {
      {"DATA.BIN", 0, 0, 0},
      {"d:\\data.bin   ", 0, 0, 0},
      {"NOPE.BMP", 2, 2, 0},
      {"NOPE\\A.BMP", 3, 3, 3},
      {"DATA.BIN\\A.BMP", 3, 3, 3},
      {"Q:\\A.BMP", 15, 15, 15},
      {"READONLY.BMP", 5, 0, 5},
      {"BILDER", 5, 5, 5},
      {"FIFO", 5, 5, 5},
      {"..", 5, 5, 5},
      {"", 2, 2, 3},
      {"A+B.BMP", 2, 2, 3},
      {"A?.BMP", 2, 2, 3},
  };
  for (const OpenCase& c : cases) {
    // Starts as a number that is no open handle, so the close after a failed open must give 6
    // whether OpenFile left h alone or overwrote it with an invalid value.
    uint16_t h = 1234;
    EXPECT_EQ(c.readWriteError == 0, OpenFile(h, c.name)) << c.name;
    EXPECT_EQ(c.readWriteError, FileError) << "OpenFile " << c.name;
    if (FileError == 0) CloseFile(h); else EXPECT_EQ(6, (CloseFile(h), FileError)) << "no valid handle left";
    EXPECT_EQ(c.readOnlyError == 0, OpenFileReadOnly(h, c.name)) << c.name;
    EXPECT_EQ(c.readOnlyError, FileError) << "OpenFileReadOnly " << c.name;
    if (FileError == 0) CloseFile(h);
  }
  // Creation gets its own pass after the opens because it changes the folder: NOPE.BMP has to be
  // missing for its code 2 above, and here it comes into being.
  for (const OpenCase& c : cases) {
    uint16_t h = 0;
    EXPECT_EQ(c.createError == 0, CreateFile(h, c.name)) << c.name;
    EXPECT_EQ(c.createError, FileError) << "CreateFile " << c.name;
    if (FileError == 0) CloseFile(h);
  }
}

TEST_F(DosFiles, EraseRemovesFilesOnly) {
  MakeFile("GONE.BMP");
  MakeFile("KEEP.BMP");
  MakeReadOnly("KEEP.BMP");
  MakeDir("BILDER");
  EXPECT_TRUE(EraseFile("gone.bmp  "));
  EXPECT_FALSE(dos_test::fs::exists(Host("GONE.BMP")));
  // GONE.BMP now gives 2 because the erase above removed it; X\Y gives 3 because the folder X is
  // missing, which is told apart from a missing file.
  const std::pair<const char*, uint8_t> refused[] = {{"GONE.BMP", 2}, {"KEEP.BMP", 5}, {"BILDER", 5}, {"X\\Y", 3}};
  for (const auto& [name, error] : refused) {
    EXPECT_FALSE(EraseFile(name)) << name;
    EXPECT_EQ(error, FileError) << name;
  }
  EXPECT_TRUE(dos_test::fs::exists(Host("KEEP.BMP")));
}

TEST_F(DosFiles, HandlesAreSmallNumbersAndRunOut) {
  std::vector<uint16_t> handles;
  for (int i = 0; i < 20; ++i) {
    uint16_t h = 0;
    ASSERT_TRUE(CreateFile(h, std::string("F").append(std::to_string(i)))) << i;
    handles.push_back(h);
  }
  // DOS keeps 0 to 4 for the standard devices, so twenty open files take 5 to 24 and the next open
  // fails with 4, too many open files.
  EXPECT_EQ(5, handles.front());
  EXPECT_EQ(24, handles.back());
  uint16_t extra = 0;
  EXPECT_FALSE(OpenFile(extra, "F0"));
  EXPECT_EQ(4, FileError);
  // handles[3] is 8. With that one slot free, reopening F0 must return 8, even though F0 is still
  // open through handles[0].
  ASSERT_TRUE(CloseFile(handles[3]));
  ASSERT_TRUE(OpenFile(extra, "F0"));
  EXPECT_EQ(handles[3], extra) << "the lowest free handle comes back";
  // handles[3] and extra are the same number now, so this loop closes the reopened file too and
  // needs no separate close.
  for (uint16_t h : handles) EXPECT_TRUE(CloseFile(h));
}

TEST_F(DosFiles, UnknownHandlesAreRefused) {
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, "A.BIN"));
  ASSERT_TRUE(CloseFile(h));
  // Covers a handle just closed, numbers below the first file handle, the number right after the
  // last possible one (24), and the largest 16-bit value.
  for (uint16_t bad : {h, uint16_t{0}, uint16_t{2}, uint16_t{4}, uint16_t{25}, uint16_t{0xFFFF}}) {
    EXPECT_FALSE(CloseFile(bad));
    EXPECT_EQ(6, FileError);
    SeekFile(bad, 0);
    EXPECT_EQ(6, FileError);
    FilePosition(bad);
    EXPECT_EQ(6, FileError);
    FileLength(bad);
    EXPECT_EQ(6, FileError);
    EXPECT_TRUE(AtEndOfFile(bad)) << "a reading loop ends";
    char c = 0;
    ReadBlock(bad, 1, &c);
    // Block reads and writes report 1 on a bad handle, while closing, seeking and asking for
    // position or length report 6.
    EXPECT_EQ(1, FileError);
    WriteBlock(bad, 1, &c);
    EXPECT_EQ(1, FileError);
  }
}

TEST_F(DosFiles, FailedAndShortWritesAreReported) {
  MakeFile("RO.BIN", "abc");
  uint16_t h = 0;
  ASSERT_TRUE(OpenFileReadOnly(h, "RO.BIN"));
  WriteByte(h, 1);
  EXPECT_EQ(1, FileError) << "writing through a read-only handle";
  CloseFile(h);

  // A file size limit stands in for a full disk: the write stops part way.
  ASSERT_TRUE(CreateFile(h, "FULL.BIN"));
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process when a write meets the size limit; ignored, the write
  // returns to the caller as short or failed.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers the soft limit alone. The hard limit stays, so an unprivileged process can raise the
  // soft one again afterwards.
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  std::vector<char> block(300, 'z');
  WriteBlock(h, static_cast<uint16_t>(block.size()), block.data());
  // Taken before the limit and the signal handler are put back, and checked only after that, so a
  // failure message is not itself written under the 100-byte limit.
  uint8_t error = FileError;
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(1, error);
  CloseFile(h);
  // Of the 300 bytes asked for, the 100 that fit stay in the file; a failed block write does not
  // undo its first part.
  EXPECT_EQ(100u, ReadHost("FULL.BIN").size());
}

TEST_F(DosFiles, NegativeSeekIsRefused) {
  uint16_t h = 0;
  ASSERT_TRUE(CreateFile(h, "A.BIN"));
  WriteBlock(h, 3, "abc");
  SeekFile(h, -1);
  EXPECT_NE(0, FileError);
  // The refused seek leaves the pointer where the three written bytes put it.
  EXPECT_EQ(3, FilePosition(h));
  CloseFile(h);
}

class DosSearch : public DosDriveTest {
 protected:
  void SetUp() override {
    DosDriveTest::SetUp();
    for (const char* name : {"A.BMP", "AB.BMP", "b.bmp", "long picture name.bmp", ".hidden.bmp", "NOTE.TXT", "NOEXT"})
      MakeFile(name, std::string(10, 'x'));
    MakeFile("READONLY.BMP");
    MakeReadOnly("READONLY.BMP");
    MakeDir("BILDER");
    MakeDir("BILDER/INNER");
    MakeFile("BILDER/X.BMP");
    MakeDir(".git");
    MakeFifo("FIFO");
    // The search position outlives a test, so without this a first FindName could continue a
    // search of the same pattern begun by an earlier test.
    ResetSearch();
  }

  // Repeating the same pattern steps through one search until FileError is set. That code is still
  // there on return, and the search stays finished, so callers reset before listing the same
  // pattern again.
  std::vector<std::string> AllNames(const std::string& pattern) {
    std::vector<std::string> names;
    for (std::string name = FindName(pattern); FileError == 0; name = FindName(pattern)) names.push_back(name);
    return names;
  }

  // Like AllNames, but through FindEntry, with the mask choosing which special entries join the
  // normal files. Each round starts with a fresh entry, so nothing carries over from the previous
  // hit.
  std::vector<std::pair<std::string, uint8_t>> AllEntries(const std::string& pattern, uint8_t mask) {
    std::vector<std::pair<std::string, uint8_t>> entries;
    for (;;) {
      DirEntry entry;
      FindEntry(pattern, mask, entry);
      if (FileError != 0) return entries;
      entries.emplace_back(entry.Name, entry.Attr);
    }
  }
};

TEST_F(DosSearch, FindNameListsNormalFilesInHostOrder) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Order follows the host names bytewise, not the DOS names shown: b.bmp appears as B.BMP yet
  // comes after READONLY.BMP. Folders, dot files and the FIFO are left out, so BILDER as a pattern
  // finds nothing.
  const Case cases[] = {
      {"*.BMP", {"A.BMP", "AB.BMP", "READONLY.BMP", "B.BMP", "LON~S53E.BMP"}},
      {"*.*", {"A.BMP", "AB.BMP", "NOEXT", "NOTE.TXT", "READONLY.BMP", "B.BMP", "LON~S53E.BMP"}},
      {"*.", {"NOEXT"}},
      {"A?.BMP", {"A.BMP", "AB.BMP"}},
      {"d:\\bilder\\*.*", {"X.BMP"}},
      {"BILDER\\..\\n*.t*", {"NOTE.TXT"}},
      {"BILDER", {}},
      {"*.GIF", {}},
  };
  for (const Case& c : cases) {
    ResetSearch();
    EXPECT_EQ(c.names, AllNames(c.pattern)) << c.pattern;
    EXPECT_EQ(18, FileError) << c.pattern;
  }
}

TEST_F(DosSearch, ContinuationFollowsTheLastPattern) {
  EXPECT_EQ("A.BMP", FindName("*.BMP"));
  EXPECT_EQ("AB.BMP", FindName("*.BMP"));
  EXPECT_EQ("NOTE.TXT", FindName("*.TXT")) << "another pattern starts anew";
  EXPECT_EQ("", FindName("*.TXT"));
  EXPECT_EQ(18, FileError);
  EXPECT_EQ("", FindName("*.TXT")) << "a finished search stays finished";
  EXPECT_EQ(18, FileError);
  // Only the last pattern is remembered: the *.TXT search replaced the earlier *.BMP one, so this
  // begins at A.BMP and not after AB.BMP.
  EXPECT_EQ("A.BMP", FindName("*.BMP"));
  ResetSearch();
  EXPECT_EQ(0, FileError);
  EXPECT_EQ("A.BMP", FindName("*.BMP")) << "after ResetSearch the same pattern starts again";
  EXPECT_EQ("A.BMP", FindName("*.bmp")) << "the comparison is exact";

  EXPECT_EQ("", FindName("NOPE\\*.*"));
  EXPECT_EQ(3, FileError);
  EXPECT_EQ("", FindName("NOPE\\*.*"));
  EXPECT_NE(0, FileError);
}

TEST_F(DosSearch, FindEntryAttributesAndMask) {
  using Entries = std::vector<std::pair<std::string, uint8_t>>;
  // Mask 0x10 adds folders to the normal files. The read-only bit needs no mask: READONLY.BMP is
  // listed with 0x21, archive 0x20 plus read-only 0x01.
  EXPECT_EQ((Entries{{"A.BMP", 0x20}, {"AB.BMP", 0x20}, {"BILDER", 0x10}, {"NOEXT", 0x20}, {"NOTE.TXT", 0x20},
                     {"READONLY.BMP", 0x21}, {"B.BMP", 0x20}, {"LON~S53E.BMP", 0x20}}),
            AllEntries("*.*", 0x10))
      << "at a drive's root there is no . or ..";
  ResetSearch();
  EXPECT_EQ((Entries{{".", 0x10}, {"..", 0x10}, {"INNER", 0x10}, {"X.BMP", 0x20}}), AllEntries("BILDER\\*.*", 0x10));
  ResetSearch();
  // Mask 0x16 is folder 0x10, system 0x04 and hidden 0x02. Names with a leading dot count as
  // hidden, so .git gets 0x12 and .hidden.bmp 0x22, while the FIFO shows as system.
  EXPECT_EQ((Entries{{"GIT~NY4P", 0x12}, {"HID~GFDS.BMP", 0x22}, {"FIFO", 0x04}}), [&] {
    Entries special;
    for (const auto& e : AllEntries("*.*", 0x16))
      if (e.second & 0x06) special.push_back(e);
    return special;
  }());
}

TEST_F(DosSearch, FindEntryFillsAllFieldsOrNothing) {
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 4;
  when.tm_mday = 17;
  when.tm_hour = 13;
  when.tm_min = 45;
  when.tm_sec = 30;
  // Lets mktime work out whether summer time applies, so that the stamp reads 13:45:30 in local
  // time.
  when.tm_isdst = -1;
  utimbuf times{mktime(&when), mktime(&when)};
  ASSERT_EQ(0, utime(Host("NOTE.TXT").c_str(), &times));
  DirEntry entry;
  FindEntry("note.txt", 0, entry);
  ASSERT_EQ(0, FileError);
  EXPECT_EQ("NOTE.TXT", entry.Name);
  EXPECT_EQ(10, entry.Size);
  EXPECT_EQ(0x20, entry.Attr);
  // DOS packs the years since 1980, the month and the day: 2024 gives 44, so 22528 + 160 + 17 =
  // 22705.
  EXPECT_EQ((44 << 9) | (5 << 5) | 17, entry.Date);
  // Seconds are stored in steps of two, so 30 becomes 15.
  EXPECT_EQ((13 << 11) | (45 << 5) | 15, entry.Time);
  FindEntry("note.txt", 0, entry);
  EXPECT_EQ(18, FileError);
  EXPECT_EQ("NOTE.TXT", entry.Name) << "a failed search leaves the entry alone";
}

TEST_F(DosSearch, ExcludedEntriesCanStillBeOpenedByName) {
  uint16_t h = 0;
  // Aliases are given to hidden files as well; the search mask decides what is listed, not what
  // can be opened.
  EXPECT_TRUE(OpenFileReadOnly(h, "HID~GFDS.BMP"));
  CloseFile(h);
}

class DosCapacity : public DosDriveTest {};

TEST_F(DosCapacity, MappedDrivesHaveASizeOthersDoNotExist) {
  EXPECT_GT(DriveCapacity(4), 0);
  EXPECT_EQ(0, FileError);
  EXPECT_EQ(DriveCapacity(4), DiskCapacity(0)) << "D: is the current drive";
  EXPECT_GT(DriveCapacity(3), 0) << "C: is the host root";
  // Drives count from 1 for A:, so these are the unmapped A:, B:, E: and Z:, then two numbers past
  // the alphabet.
  for (uint8_t drive : {1, 2, 5, 26, 27, 200}) {
    EXPECT_EQ(0, DriveCapacity(drive)) << int{drive};
    EXPECT_NE(0, FileError) << int{drive};
  }
  EXPECT_EQ(0, DiskCapacity(5));
  EXPECT_EQ(2, FileError);
  MapDrives({{'A', root_}});
  EXPECT_GT(DriveCapacity(1), 0) << "a mapped A: is a drive like any other";
  EXPECT_EQ(0, FileError);
}

class DosFilesInProgram : public DosDriveTest {};

// The real program picks its pictures through aliases of long, lower-case and dotted folder
// names, typed and clicked, saves a project under a new lower-case name, and leaves no list
// files behind.
TEST_F(DosFilesInProgram, LongAndDottedNamesLoadAndANewNameKeepsItsCase) {
  MakeDir("Urlaub Bilder 2024");
  MakeDir("my.old.pictures");
  MakeDir(".versteckt");
  dos_test::fs::copy_file(QV_SOURCE_DIR "/assets/FACE.BMP", Host("Urlaub Bilder 2024/gesicht vorne.bmp"));
  dos_test::fs::copy_file(QV_SOURCE_DIR "/assets/CAT.BMP", Host("my.old.pictures/katze.bmp"));
  // The program gets this folder as TMPDIR, so an empty folder at the end shows that its temporary
  // lists were removed.
  dos_test::fs::path tmp = root_ / ".tmp";
  dos_test::fs::create_directory(tmp);
  std::string clear = "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n";
  // The end image by clicks: the selector opens in the start image's folder; rows 0 and 1 of
  // the directory list are the drives C: and D:, row 2 is "..", and a second click takes a row.
  std::string twice = "click 180 83\nwait 50\nclick 180 83\nwait 50\n";
  // The first double click on row 2 goes up to D:\, which has no ".." row; the same spot then
  // holds the folder MYO~2BQM.PIC, and the second double click enters it. The clicks at 25 47 then
  // take the picture in it.
  std::string script = "click 165 20\n" + clear + "type d:\\url~p071\\ges~z7ts.bmp\nkey Enter\nwait 50\n" +
                       twice + twice + "click 25 47\nwait 50\nclick 25 47\nwait 100\n" + "click 127 20\n" +
                       clear + "type d:\\neu.qvx\nkey Enter\nwait 100\n";
  RunResult run =
      RunQvelor(script, {}, {{"QVELOR_DRIVE_D", root_.string()}, {"TMPDIR", tmp.string()}}, Host(".versteckt"));
  // Exit code 3 together with "script ended" is the expected finish here: the script ran out while
  // the program was still open.
  EXPECT_EQ(3, run.exitCode) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("script ended")) << run.err;
  ASSERT_TRUE(dos_test::fs::exists(Host("neu.qvx"))) << run.err;
  EXPECT_FALSE(dos_test::fs::exists(Host("NEU.QVX")));
  std::string project = ReadHost("neu.qvx");
  EXPECT_NE(std::string::npos, project.find("D:\\URL~P071\\GES~Z7TS.BMP")) << "the names as the selector gave them";
  EXPECT_NE(std::string::npos, project.find("D:\\MYO~2BQM.PIC\\KATZE.BMP"));
  EXPECT_TRUE(dos_test::fs::is_empty(tmp)) << "the private list folder is gone";
  for (const auto& item : dos_test::fs::directory_iterator(Host(".versteckt")))
    EXPECT_EQ("qvscript.txt", item.path().filename()) << "nothing but the script where the program ran";
}

}  // namespace
