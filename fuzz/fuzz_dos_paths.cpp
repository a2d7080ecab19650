// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for DOS path resolution with aliases and wildcards, over a small folder tree on
// drives C:, D: and E:. The input is a list of operations: one byte chooses the operation,
// one byte the length of its path (up to 63), then the path's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/search.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"
#include "platform/settings.h"
#include "fuzz/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

void Make(const fs::path& file) { std::ofstream(file, std::ios::binary) << "x"; }

// Long names that need aliases, names that are not 8.3, one without a code page 437 form,
// nested folders, a link to a folder and one to nothing.
void BuildTree(const fs::path& root) {
  const fs::path d = root / "d";
  fs::create_directories(d / "sub" / "inner");
  fs::create_directories(d / "Another Folder");
  fs::create_directories(root / "e" / "pics");
  fs::create_directories(root / "c");
  for (const char* name : {"FACE.BMP", "cat.bmp", "Long Name Picture.bmp", "Long Name Picture 2.bmp",
                           "\xc3\xbcmlaut.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt", "a.b.c", ".hidden", "README",
                           "x y.z", "TRAIL.", "sub/deep.bmp", "Another Folder/x.qvx"})
    Make(d / name);
  Make(root / "e" / "pics" / "cat.bmp");
  fs::create_directory_symlink("sub", d / "tosub");
  fs::create_symlink("nowhere", d / "dangling");
}

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  const fs::path root = fuzz::ScratchFolder();
  BuildTree(root);
  HostSettings s = Settings();
  s.driveFolders = {};
  s.driveFolders['C' - 'A'] = (root / "c").string();
  s.driveFolders['D' - 'A'] = (root / "d").string();
  s.driveFolders['E' - 'A'] = (root / "e").string();
  OverrideSettings(s);
}

// A resolved folder lies inside its drive's folder, whatever ".." and links the path held.
void CheckInsideDrive(const DosLocation& location) {
  if (!DriveMapped(location.drive)) __builtin_trap();
  const std::string host = HostPathOf(location);
  const std::string& drive = DriveHostFolder(location.drive);
  if (host.compare(0, drive.size(), drive) != 0) __builtin_trap();
  for (const std::string& part : location.hostParts)
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) __builtin_trap();
}

// The path up to and including its last separator or its drive's colon; a colon after
// anything but a letter is part of a name, as the resolver takes it.
std::string FolderPartOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) return path.substr(0, cut + 1);
  const unsigned char letter = path.empty() ? 0 : DosUpperChar(static_cast<unsigned char>(path[0]));
  if (path.size() >= 2 && path[1] == ':' && letter >= 'A' && letter <= 'Z') return path.substr(0, 2);
  return std::string();
}

void Resolve(const std::string& path) {
  DosTarget target;
  uint8_t error = 0;
  if (!ResolveTarget(path, target, error)) {
    if (error == 0) __builtin_trap();
    return;
  }
  CheckInsideDrive(target.folder);
}

void ResolveFolder(const std::string& path) {
  DosLocation location;
  uint8_t error = 0;
  if (!ResolveDirectory(path, location, error)) {
    if (error == 0) __builtin_trap();
    return;
  }
  CheckInsideDrive(location);
}

// Where the directory changed to, the current directory leads back again.
void Change(const std::string& path) {
  if (!ChangeDirectory(path)) return;
  const std::string current = CurrentDirectory();
  if (!ChangeDirectory("\\" + current) || CurrentDirectory() != current) __builtin_trap();
}

// Every name a search gives matches its pattern and, joined to the pattern's folder, opens.
void Search(const std::string& pattern, uint8_t mask) {
  DosTarget target;
  uint8_t error = 0;
  if (!ResolveTarget(pattern, target, error)) return;
  const std::string folder = FolderPartOf(pattern);
  ResetSearch();
  for (int n = 0; n < 64; ++n) {
    DirEntry entry;
    FindEntry(pattern, mask, entry);
    if (FileError != 0) break;
    if (entry.Name.empty() || entry.Name.size() > 12) __builtin_trap();
    if (entry.Name != "." && entry.Name != "..") {
      if (DosUpper(entry.Name) != entry.Name) __builtin_trap();
      if (!WildcardMatch(target.lastName, entry.Name)) __builtin_trap();
    }
    // A link to nothing is listed, as the host lists it, but cannot be opened.
    if ((entry.Attr & AttrDirectory) == 0 && entry.Name != "DANGLING") {
      uint16_t handle = 0;
      if (!OpenFileReadOnly(handle, folder + entry.Name)) __builtin_trap();
      if (!CloseFile(handle)) __builtin_trap();
    }
  }
  ResetSearch();
}

void Open(const std::string& path) {
  uint16_t handle = 0;
  if (!OpenFileReadOnly(handle, path)) return;
  uint8_t bytes[4];
  ReadBlock(handle, sizeof bytes, bytes);
  if (FileLength(handle) < 0) __builtin_trap();
  if (!CloseFile(handle)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  // Every input starts on D:\ with every drive at its root.
  DosFilesInit();
  SelectDrive(4);
  for (uint8_t drive : {3, 4, 5}) {
    SelectDrive(drive);
    ChangeDirectory("\\");
  }
  SelectDrive(4);
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t op = data[at];
    const size_t length = std::min<size_t>(data[at + 1] % 64, size - at - 2);
    const std::string path(reinterpret_cast<const char*>(data + at + 2), length);
    at += 2 + length;
    switch (op % 7) {
      case 0: Resolve(path); break;
      case 1: ResolveFolder(path); break;
      case 2: Change(path); break;
      case 3: SelectDrive(static_cast<uint8_t>(op / 7 % 27)); break;
      case 4: Search(path, 0); break;
      case 5: Search(path, AttrDirectory | AttrHidden | AttrSystem); break;
      case 6: Open(path); break;
    }
  }
  return 0;
}
