// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drive letters over host folders, the current drive and directory of each drive, and DOS
// paths (drive letter or not, absolute or relative, "." and "..") resolved to host folders.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/folder.h"

struct DosLocation {
  int drive = 0;                       // 1 = A
  std::vector<std::string> hostParts;  // host names from the drive's folder down
};

// Drive folders from Settings().driveFolders (C: is the host root unless set), the current
// drive and its directory from the host's working directory, every other drive at its root.
void DosPathsInit();
bool DriveMapped(int drive);
const std::string& DriveHostFolder(int drive);
int CurrentDriveNumber();
// Leaves the current drive as it was when the drive is not mapped.
void SetCurrentDriveNumber(int drive);
std::string HostPathOf(const DosLocation& location);
// A drive's current directory, cut back to its deepest part that still exists.
std::vector<std::string> DriveCurrentParts(int drive);
void SetDriveCurrentParts(int drive, const std::vector<std::string>& parts);

// A path that names a directory; false with the DOS error code when it does not.
bool ResolveDirectory(const std::string& dosPath, DosLocation& location, uint8_t& error);

struct DosTarget {
  DosLocation folder;     // the folder that holds the last component
  std::string lastName;   // the last component as typed (trailing blanks kept)
  bool dotName = false;   // the last component is "." or "..", a directory
  bool found = false;     // an entry of the folder matches lastName
  FolderEntry entry;      // that entry, with its details
};
// Resolves every component but the last as a directory and looks the last one up.
bool ResolveTarget(const std::string& dosPath, DosTarget& target, uint8_t& error);

// The location that reaches a host path: the longest mapped folder that contains it.
bool LocateHostPath(const std::string& hostPath, DosLocation& location);
// The DOS names of a location's parts joined by backslashes ("" at a drive's root).
std::string DosNamesOf(const DosLocation& location);

// A DOS path holds at most 255 characters (the program's strings hold no more): no folder
// deeper than that is entered, and no name is handed out or opened whose full path is longer.
constexpr size_t MaxDosPath = 255;
// The length of the full DOS path ("D:\DIR\NAME") of a name in a folder, or of the folder
// itself when nameLength is 0.
size_t DosPathLength(const DosLocation& folder, size_t nameLength = 0);
