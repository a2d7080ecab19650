// SPDX-License-Identifier: GPL-3.0-or-later
#include "selector/directory_listing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/search.h"

namespace {

// The order must match ListSlot, since the slot number indexes these names as well as the handles
// and flags.
constexpr std::array<const char*, 4> ListNames = {"~flist1.$$$", "~flist2.$$$", "~dlist1.$$$", "~dlist2.$$$"};
constexpr uint8_t DirectoryAttr = 0x10;
constexpr uint8_t LastDriveNumber = 26;
// The counts are 16-bit; a folder with more entries shows the first ones rather than
// wrapping the count. The directory list keeps room for all 26 drive records.
constexpr uint16_t MaxFileRecords = 0xFFFF;
// 65,509 subdirectories plus 26 drives make exactly 65,535, so the sum in BuildLists still fits 16
// bits.
constexpr uint16_t MaxDirRecords = 0xFFFF - LastDriveNumber;

void WriteRecord(uint16_t handle, const std::string& text) {
  std::string record = PadRecord(text);
  WriteBlock(handle, ListRecordBytes, record.data());
}

uint16_t ListSubdirectories(uint16_t unsortedHandle) {
  uint16_t count = 0;
  ResetSearch();
  do {
    DirEntry entry;
    entry.Name = std::string(ListRecordBytes, ' ');
    FindEntry("*.*", DirectoryAttr, entry);
    // The attribute must equal the directory bit exactly, so an entry carrying further attribute
    // bits is left out. Padding both names lets "." match with or without trailing blanks; ".." is
    // not filtered.
    if (FileError == 0 && entry.Attr == DirectoryAttr && PadRecord(entry.Name) != PadRecord(".")) {
      WriteRecord(unsortedHandle, entry.Name);
      ++count;
    }
  } while (FileError == 0 && count < MaxDirRecords);
  return count;
}

uint16_t ListFilesMatching(uint16_t unsortedHandle, const std::string& pattern) {
  uint16_t count = 0;
  ResetSearch();
  do {
    std::string name = FindName(pattern);
    // The failed search that ends the loop yields no record, so the count equals the records
    // written.
    if (FileError == 0) {
      WriteRecord(unsortedHandle, name);
      ++count;
    }
  } while (FileError == 0 && count < MaxFileRecords);
  return count;
}

uint8_t ListDrives(uint16_t handle) {
  uint8_t count = 0;
  for (uint8_t drive = 1; drive <= LastDriveNumber; ++drive) {
    int32_t capacityKb = DriveCapacity(drive);
    // A drive whose capacity query sets FileError gets no record, so a record's index does not
    // give its drive number; the letter in the text does.
    if (FileError != 0) continue;
    WriteRecord(handle, DriveRecordText(static_cast<char>('@' + drive), capacityKb));
    ++count;
  }
  return count;
}

// Rounds numerator / denominator to the nearest integer, halves away from zero, as the
// decimal conversion of the drive sizes has always done.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
  // Adding half the denominator before dividing does the rounding, which needs a positive
  // denominator: 147000 / 1024 becomes (294000 + 1024) / 2048 = 144.
  int64_t magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
  return numerator < 0 ? -magnitude : magnitude;
}

std::string RightAligned(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string MegabytesText(int32_t capacityKb) {
  // Sizes below 10,000 KB get two decimals and larger ones whole megabytes: 1470 gives 144
  // hundredths, hence "1.44", while 10000 gives "10" with two blanks in front.
  if (capacityKb < 10000) {
    int64_t hundredths = RoundedQuotient(int64_t{capacityKb} * 100, 1024);
    int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    // Built by appending only: GCC 12 at -O3 misreads a prepend as an overlapping copy.
    std::string text = hundredths < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += '.';
    text += static_cast<char>('0' + magnitude % 100 / 10);
    text += static_cast<char>('0' + magnitude % 10);
    return RightAligned(text, 4);
  }
  return RightAligned(std::to_string(RoundedQuotient(capacityKb, 1024)), 4);
}

}  // namespace

const char* ListFileName(int slot) { return ListNames[static_cast<size_t>(slot)]; }

// Every record must be exactly 12 bytes, because ReadListRecord finds one by multiplying its
// index; longer text loses its end.
std::string PadRecord(const std::string& text) {
  std::string record = text.substr(0, ListRecordBytes);
  record.resize(ListRecordBytes, ' ');
  return record;
}

std::string DriveRecordText(char letter, int32_t capacityKb) {
  // The fixed parts take 7 characters, so a four-character size leaves one blank of padding and a
  // five-digit one fills the record.
  return PadRecord(std::string(1, letter) + ":\\ (" + MegabytesText(capacityKb) + "M)");
}

void SortRecords(char* records, uint16_t count) {
  using Record = std::array<unsigned char, ListRecordBytes>;
  std::vector<Record> sorted(count);
  // Each Record is a plain 12-byte array, so the block can be copied in and out whole; the
  // caller's buffer must hold count * 12 bytes.
  std::memcpy(sorted.data(), records, size_t{count} * ListRecordBytes);
  // A stable sort by unsigned bytes gives exactly the order of the exchange sort the list
  // format was made for, without its quadratic time.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Record& a, const Record& b) {
    return std::memcmp(a.data(), b.data(), ListRecordBytes) < 0;
  });
  std::memcpy(records, sorted.data(), size_t{count} * ListRecordBytes);
}

void SortList(uint16_t input, uint16_t output, uint16_t count) {
  // Only the input is rewound. The output keeps its position, which lets BuildLists put the drive
  // records in front of the sorted subdirectories.
  SeekFile(input, 0);
  if (count >= 2 && count <= MaxSortedRecords) {
    // The limit of 5460 records gives at most 65,520 bytes, so the narrowing to 16 bits loses
    // nothing.
    uint16_t bytes = static_cast<uint16_t>(count * ListRecordBytes);
    std::vector<char> block(size_t{bytes} + 1, 0);
    ReadBlock(input, bytes, block.data());
    SortRecords(block.data(), count);
    WriteBlock(output, bytes, block.data());
    return;
  }
  // Lists of 0 or 1 record, or of more than MaxSortedRecords, are copied one record at a time in
  // the order they were found.
  for (uint16_t i = 0; i < count; ++i) {
    char record[ListRecordBytes];
    std::memset(record, ' ', sizeof record);
    ReadBlock(input, ListRecordBytes, record);
    WriteBlock(output, ListRecordBytes, record);
  }
}

bool CreateListFiles(ListFiles& lists, const std::string& programDir) {
  for (int slot = 0; slot < 4; ++slot) {
    // The flag is set only after a successful create, so clean-up never closes or erases a file
    // this call did not make.
    if (!CreateFile(lists.handles[slot], programDir + ListFileName(slot))) return false;
    lists.created[slot] = true;
  }
  return true;
}

// The unsorted files are written from wherever their handles stand, so this expects lists fresh
// from CreateListFiles. The searches must finish first, because their counts tell SortList how
// many records to read back.
void BuildLists(ListFiles& lists, const std::string& pattern) {
  SeekFile(lists.handles[DirListSorted], 0);
  uint16_t subdirectories = ListSubdirectories(lists.handles[DirListUnsorted]);
  SeekFile(lists.handles[FileListSorted], 0);
  lists.FileCount = ListFilesMatching(lists.handles[FileListUnsorted], pattern);
  std::string directory = CurrentDirectory();
  // Drive numbers start at 1 for A, so drive 3 becomes "C:\" followed by the directory.
  lists.CurrentPath = std::string(1, static_cast<char>('@' + CurrentDrive())) + ":\\" + directory;
  SeekFile(lists.handles[DirListSorted], 0);
  SeekFile(lists.handles[FileListSorted], 0);
  // Drives go in before the subdirectories are appended: DriveCount marks the boundary, and
  // AcceptDirList takes any index below it as a drive.
  lists.DriveCount = ListDrives(lists.handles[DirListSorted]);
  SortList(lists.handles[DirListUnsorted], lists.handles[DirListSorted], subdirectories);
  SortList(lists.handles[FileListUnsorted], lists.handles[FileListSorted], lists.FileCount);
  lists.DirCount = static_cast<uint16_t>(subdirectories + lists.DriveCount);
}

std::string ReadListRecord(uint16_t handle, uint16_t index) {
  // The offset is computed in 32 bits, since a 16-bit product would overflow from record 5462 on.
  // The read then leaves the file at the following record, where ReadNextListRecord continues.
  SeekFile(handle, int32_t{index} * ListRecordBytes);
  return ReadNextListRecord(handle);
}

std::string ReadNextListRecord(uint16_t handle) {
  std::string record(ListRecordBytes, ' ');
  ReadBlock(handle, ListRecordBytes, record.data());
  return record;
}

void RemoveListFiles(ListFiles& lists, const std::string& programDir) {
  for (int slot = 0; slot < 4; ++slot) {
    // Slots that were never created are skipped, and clearing each flag makes a second call do
    // nothing. The folder must be the one given to CreateListFiles, as the names are rebuilt from
    // it.
    if (!lists.created[slot]) continue;
    CloseFile(lists.handles[slot]);
    EraseFile(programDir + ListFileName(slot));
    lists.created[slot] = false;
  }
}
