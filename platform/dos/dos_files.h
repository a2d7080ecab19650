// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS-style files on the host file system: drive letters, backslashes, 8.3 names,
// 16-bit handles, and one result byte (FileError) for every operation; the current drive
// and directory.
#include <cstdint>
#include <string>

#include "platform/dos/dos_error.h"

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
