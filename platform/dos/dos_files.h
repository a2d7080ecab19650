// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS-style files on the host file system: drive letters, backslashes, 8.3 names,
// 16-bit handles, and one result byte for every operation.
#include <cstdint>
#include <string>

#include "platform/dos/dos_error.h"

extern uint8_t FileError;  // DosError::None on success; else the DOS error code

struct DirEntry {
  std::string Name;  // 8.3 form with the dot, upper case
  int32_t Size = 0;
  uint8_t Attr = 0;  // 01h read-only, 02h hidden, 04h system, 10h directory, 20h archive
  uint16_t Date = 0;
  uint16_t Time = 0;
};

void DosFilesInit();  // current drive and directory from the host's working directory

bool OpenFile(uint16_t& handle, const std::string& name);          // read and write
bool OpenFileReadOnly(uint16_t& handle, const std::string& name);  // for files only read
bool CreateFile(uint16_t& handle, const std::string& name);
// Closes a file; a file made by CreateFileWhole is abandoned, as AbandonFile does.
bool CloseFile(uint16_t handle);
// A file written whole or not at all: errors as CreateFile, but the bytes go to a hidden
// temporary beside the final name, and the file of that name (if any) stays as it is until
// CommitFile. (Where the folder takes no new file but the existing one may be written, the
// bytes gather in memory and go over that file at CommitFile, once the disk has reserved room
// for them all; a full disk leaves it as it was.)
bool CreateFileWhole(uint16_t& handle, const std::string& name);
// Closes the file and gives it its final name; false (FileError 5, or 1 for a full disk on
// closing) when that failed, and then nothing of it is left.
bool CommitFile(uint16_t handle);
// Closes the file and removes what was written; the file of the final name stays as it was.
void AbandonFile(uint16_t handle);
bool EraseFile(const std::string& name);
void ReadBlock(uint16_t handle, uint16_t count, void* buffer);
void WriteBlock(uint16_t handle, uint16_t count, const void* buffer);
// WriteBlock for any count: a whole file's bytes at once, in one host write where it takes them.
void WriteWholeBlock(uint16_t handle, uint32_t count, const void* buffer);
uint8_t ReadByte(uint16_t handle);
uint16_t ReadWord(uint16_t handle);
void WriteByte(uint16_t handle, uint8_t value);
void WriteWord(uint16_t handle, uint16_t value);
void SeekFile(uint16_t handle, int32_t position);
int32_t FilePosition(uint16_t handle);
int32_t FileLength(uint16_t handle);
bool AtEndOfFile(uint16_t handle);
bool ChangeDirectory(const std::string& path);
std::string CurrentDirectory();  // no drive, no leading backslash, empty at the root
bool SelectDrive(uint8_t drive);  // 1 = A; 0 changes nothing
uint8_t CurrentDrive();           // 1 = A
std::string FindName(const std::string& pattern);
void FindEntry(const std::string& pattern, uint8_t attributeMask, DirEntry& entry);
void ResetSearch();
int32_t DiskCapacity(uint8_t drive);   // KB
int32_t DriveCapacity(uint8_t drive);  // KB

// A host path as the DOS path that reaches it (C: is the host root unless mapped).
std::string DosPathFromHost(const std::string& hostPath);
// The running program's file as a DOS path, e.g. C:\HOME\U\QV\BUILD\QVELOR. A program
// whose folder the user cannot write is seen through its link in HOME/qvelor (program_folder.h).
std::string ProgramFilePath();
// A private folder (owner-only, removed at exit) for the file selector's list files,
// as a DOS path ending in a backslash.
std::string PrivateListFolder();
// Removes the private folders that earlier runs left behind (ended by kill -9, a crash or a
// power cut) and that provably belong to no running process; called once at start.
void RemoveStalePrivateListFolders();
// Removes the private folder; called once before the process ends.
void DosFilesShutdown();
