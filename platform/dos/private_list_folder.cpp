// SPDX-License-Identifier: GPL-3.0-or-later
// The private folder of this run: made at the first question, removed at the end.
#include "platform/dos/private_list_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/paths.h"
#include "platform/dos/private_folders.h"
#include "platform/dos/staged_files.h"

namespace {

struct PrivateFolder {
  std::string hostPath;
  pid_t owner = 0;
  bool cleanupRegistered = false;
};

// One private folder per process, removed at its end by whoever ends it.
PrivateFolder Private;

// A name that is its own 8.3 name, so that no alias of it can shift while other programs
// add folders beside it (IsPrivateFolderName knows it).
std::string RandomFolderName() {
  static const char Symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof Symbols) - 2);
  std::string name = "QV";
  while (name.size() < 8) name += Symbols[pick(device)];
  return name;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The list files must be reachable through a drive letter. The temporary folders come first;
// when the drive mapping reaches none of them (C: remapped), a mapped drive's own folder is
// used, and the folder is removed at exit like any other.
std::vector<std::string> PrivateFolderBases() {
  std::vector<std::string> bases;
  if (const char* tmp = std::getenv("TMPDIR")) bases.emplace_back(tmp);
  bases.insert(bases.end(), {"/tmp", "/var/tmp"});
  for (int drive = 3; drive <= LastDrive; ++drive)
    if (DriveMapped(drive)) bases.push_back(DriveHostFolder(drive));
  std::vector<std::string> usable;
  for (const std::string& base : bases)
    if (IsFolder(base) && !DosPathFromHost(base).empty()) usable.push_back(base);
  return usable;
}

bool MakePrivateFolderIn(const std::string& base) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = HostJoin(base, RandomFolderName());
    if (mkdir(path.c_str(), 0700) == 0) {
      chmod(path.c_str(), 0700);
      // Without its record the folder is still ours; only a later start cannot clear it.
      MarkPrivateFolder(path);
      Private.hostPath = path;
      Private.owner = getpid();
      if (!Private.cleanupRegistered) {
        std::atexit(DosFilesShutdown);
        Private.cleanupRegistered = true;
      }
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool MakePrivateFolder() {
  for (const std::string& base : PrivateFolderBases())
    if (MakePrivateFolderIn(base)) return true;
  return false;
}

bool PrivateFolderExists() {
  struct stat info {};
  return !Private.hostPath.empty() && stat(Private.hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string PrivateListFolder() {
  if (!PrivateFolderExists() && !MakePrivateFolder()) return {};
  std::string dosPath = DosPathFromHost(Private.hostPath);
  return dosPath.empty() ? dosPath : dosPath + "\\";
}

void RemoveStalePrivateListFolders() { RemoveStalePrivateFolders(PrivateFolderBases()); }

void DosFilesShutdown() {
  AbandonAllStaged();
  // A forked child that ends must not take its parent's folder with it.
  if (Private.hostPath.empty() || Private.owner != getpid()) return;
  if (DIR* dir = opendir(Private.hostPath.c_str())) {
    while (dirent* item = readdir(dir)) {
      std::string name = item->d_name;
      if (name != "." && name != "..") unlink(HostJoin(Private.hostPath, name).c_str());
    }
    closedir(dir);
  }
  rmdir(Private.hostPath.c_str());
  Private.hostPath.clear();
}
