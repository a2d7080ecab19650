// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The selector's three lists, kept in four small files of 12-byte records so that a
// directory of any size costs one record of memory at a time.
#include <array>
#include <cstdint>
#include <string>

constexpr int ListRecordBytes = 12;

// Slots of the four list files, in the order they are created.
enum ListSlot : int {
  FileListUnsorted = 0,  // "~flist1.$$$"
  FileListSorted = 1,    // "~flist2.$$$": the file list on screen
  DirListUnsorted = 2,   // "~dlist1.$$$"
  DirListSorted = 3,     // "~dlist2.$$$": drives, then the sorted subdirectories
};

struct ListFiles {
  std::array<uint16_t, 4> handles{};
  std::array<bool, 4> created{};
  uint16_t FileCount = 0;
  uint16_t DirCount = 0;   // drives plus subdirectories
  uint8_t DriveCount = 0;  // drive records at the head of the directory list
  std::string CurrentPath;
};

const char* ListFileName(int slot);

// Creates the four files in slot order; on a failure the files already made stay
// recorded in `created`, so that RemoveListFiles closes and erases just those.
bool CreateListFiles(ListFiles& lists, const std::string& programDir);
// Fills the files for the current drive and directory; the pattern selects the files.
void BuildLists(ListFiles& lists, const std::string& pattern);
// Appends the records of the input file to the output at its current position, sorted
// byte-wise when there are 2 to MaxSortedRecords of them, else in directory order.
void SortList(uint16_t input, uint16_t output, uint16_t count);
std::string ReadListRecord(uint16_t handle, uint16_t index);
// The record after the one read last, for drawing a run of rows after one seek.
std::string ReadNextListRecord(uint16_t handle);
void RemoveListFiles(ListFiles& lists, const std::string& programDir);

// Largest list that is sorted: its block of count * 12 + 1 bytes must fit in 65,528.
constexpr uint16_t MaxSortedRecords = 5460;

// The text of a drive record, e.g. "A:\ (1.44M) " for 1470 KB; always 12 characters.
std::string DriveRecordText(char letter, int32_t capacityKb);
// A name padded with blanks (or cut) to the 12 bytes of a record.
std::string PadRecord(const std::string& text);
// Sorts count records of 12 bytes in place, ascending by their bytes; equal records keep
// their order.
void SortRecords(char* records, uint16_t count);
