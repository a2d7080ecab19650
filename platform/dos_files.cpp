/*
 * Answers the DOS file calls without touching any file: opening, creating, closing and erasing
 * fail, and reads by byte or word give zero. The failing calls mostly leave their reason in
 * FileError, which stays until another call overwrites it or ResetSearch sets it to 0. No call
 * keeps any other state, so their order does not matter.
 */
#include "platform/dos_files.h"

uint8_t FileError = 0;

void DosFilesInit() {}
bool OpenFile(uint16_t&, const std::string&) { FileError = 2; return false; }
bool OpenFileReadOnly(uint16_t&, const std::string&) { FileError = 2; return false; }
bool CreateFile(uint16_t&, const std::string&) { FileError = 3; return false; }
bool CloseFile(uint16_t) { FileError = 6; return false; }
bool EraseFile(const std::string&) { FileError = 2; return false; }
// The buffer is left as it was, so a caller must look at FileError before using it.
void ReadBlock(uint16_t, uint16_t, void*) { FileError = 1; }
void WriteBlock(uint16_t, uint16_t, const void*) { FileError = 1; }
uint8_t ReadByte(uint16_t) { return 0; }
uint16_t ReadWord(uint16_t) { return 0; }
void WriteByte(uint16_t, uint8_t) {}
void WriteWord(uint16_t, uint16_t) {}
void SeekFile(uint16_t, int32_t) {}
int32_t FilePosition(uint16_t) { return 0; }
int32_t FileLength(uint16_t) { return 0; }
// Agrees with a length and position of 0: a loop that reads until the end stops before its first
// read.
bool AtEndOfFile(uint16_t) { return true; }
bool ChangeDirectory(const std::string&) { return false; }
std::string CurrentDirectory() { return {}; }
bool SelectDrive(uint8_t) { return true; }
// The same answer whatever SelectDrive was given, though that reports success.
uint8_t CurrentDrive() { return 3; }
std::string FindName(const std::string&) { FileError = 18; return {}; }
void FindEntry(const std::string&, uint8_t, DirEntry&) { FileError = 18; }
void ResetSearch() { FileError = 0; }
int32_t DiskCapacity(uint8_t) { FileError = 2; return 0; }
int32_t DriveCapacity(uint8_t) { FileError = 1; return 0; }
std::string DosPathFromHost(const std::string& hostPath) { return hostPath; }
std::string ProgramFilePath() { return "C:\\QVELOR"; }
std::string PrivateListFolder() { return "C:\\TMP\\"; }
void DosFilesShutdown() {}
