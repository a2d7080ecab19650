// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One host folder seen as a DOS directory: its entries under their 8.3 names or aliases.
#include <cstdint>
#include <string>
#include <vector>

enum class HostKind { File, Directory, Other };

struct FolderEntry {
  std::string hostName;  // as on the host, UTF-8
  std::string dosName;   // upper-case 8.3 name or alias, code page 437
  HostKind kind = HostKind::Other;
  uint8_t attr = 0;
  int32_t size = 0;  // bytes, capped at the largest signed 32-bit value
  uint16_t date = 0;
  uint16_t time = 0;
};

constexpr uint8_t AttrReadOnly = 0x01;
constexpr uint8_t AttrHidden = 0x02;
constexpr uint8_t AttrSystem = 0x04;
constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrArchive = 0x20;

// The folder's entries sorted bytewise by host name, without "." and ".."; false with a DOS
// error code when the folder cannot be read. Without details only the names are filled in
// (a lookup in a large folder then costs no call per entry).
bool ListHostFolder(const std::string& hostDir, std::vector<FolderEntry>& entries, uint8_t& error,
                    bool withDetails = true);
// The entry whose DOS name equals the lookup form of a typed name; nullptr when none does.
const FolderEntry* FindByDosName(const std::vector<FolderEntry>& entries, const std::string& typedName);
const FolderEntry* FindByHostName(const std::vector<FolderEntry>& entries, const std::string& hostName);
// The entry a typed DOS name leads to in a folder that may be entered but not listed (mode
// 711): a name shown earlier in this run under that DOS name, else a host name spelt as typed,
// in lower case or in upper case whose DOS form is the typed name. False when none exists.
bool FindUnlisted(const std::string& hostDir, const std::string& typedName, FolderEntry& entry);
// Records the DOS name under which an entry of an unlisted folder was shown, so that the
// same name leads back to it.
void RememberShownName(const std::string& hostDir, const std::string& hostName, const std::string& dosName);
// A folder whose entries can be reached (search permission), listed or not.
bool HostSearchable(const std::string& hostDir);
// The attributes, size and time of one host path (a directory gets 10h).
void DescribeHostPath(const std::string& hostPath, const std::string& hostName, FolderEntry& entry);
// "a" + "b" -> "a/b", with the root kept as "/".
std::string HostJoin(const std::string& dir, const std::string& name);
// The DOS error code of a host errno for a path whose folder (last = false) or last component
// (last = true) failed.
uint8_t DosErrorOf(int hostError, bool last);
// A file the user may not write: the permission bits deny it (even to root, as DOS would
// for a read-only file) or the file system is read-only.
bool HostReadOnly(const std::string& hostPath);
