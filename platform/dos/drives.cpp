// SPDX-License-Identifier: GPL-3.0-or-later
// Drive capacities, host paths seen as DOS paths, and the program's private folder.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/paths.h"
#include "platform/dos/private_folders.h"
#include "platform/program_folder.h"
#include "platform/dos/staged_files.h"

namespace {

constexpr int LastDrive = 26;

struct PrivateFolder {
  std::string hostPath;
  pid_t owner = 0;
  bool cleanupRegistered = false;
};

// One private folder per process, removed at its end by whoever ends it.
PrivateFolder Private;

std::string DriveLetterPrefix(int drive) { return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\"; }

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

int32_t DiskCapacity(uint8_t drive) {
  FileError = DosError::None;
  int number = drive == 0 ? CurrentDriveNumber() : drive;
  struct statvfs info {};
  if (!DriveMapped(number) || statvfs(DriveHostFolder(number).c_str(), &info) != 0) {
    FileError = DosError::FileNotFound;
    return 0;
  }
  // DOS wraps sizes past 4 GB; a large host disk shows as the largest size there is instead.
  uint64_t kb = static_cast<uint64_t>(info.f_blocks) * info.f_frsize / 1024;
  return kb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(kb);
}

int32_t DriveCapacity(uint8_t drive) {
  FileError = DosError::None;
  if (drive == 0 || (drive <= LastDrive && DriveMapped(drive))) return DiskCapacity(drive);
  // An unmapped floppy letter is a drive that does not exist (1); an unmapped hard disk letter
  // fails the disk service (2), and the CD-ROM check finds no drive on this host.
  FileError = drive <= 2 || drive > LastDrive ? DosError::InvalidFunction : DosError::FileNotFound;
  return 0;
}

std::string DosPathFromHost(const std::string& hostPath) {
  DosLocation location;
  if (!LocateHostPath(hostPath, location)) return {};
  return DriveLetterPrefix(location.drive) + DosNamesOf(location);
}

namespace {
#ifdef __EMSCRIPTEN__
// wasm has no /proc of its own (under node it would name node): the page or the node runner
// says where the program lies, beside its help texts and the sample pair.
std::string RunningProgramFile() {
  const char* file = std::getenv("QV_WEB_PROGRAM");
  return file != nullptr ? file : "";
}
#else
std::string RunningProgramFile() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}
#endif
}  // namespace

std::string ProgramFilePath() {
  const std::string real = RunningProgramFile();
  if (real.empty()) return {};
  const std::string dosReal = DosPathFromHost(real);
  const size_t cut = real.rfind('/');
  const size_t dosCut = dosReal.rfind('\\');
  if (cut == std::string::npos || dosCut == std::string::npos) return dosReal;
  const char* home = std::getenv("HOME");
  const bool writable = access(real.substr(0, cut + 1).c_str(), W_OK | X_OK) == 0;
  const std::string folder = ProgramFolderForUser(real, home != nullptr ? home : "", writable);
  std::string dosFolder = DosPathFromHost(folder);
  if (dosFolder.empty()) return dosReal;
  // The root's DOS path ends in its backslash already.
  if (dosFolder.back() != '\\') dosFolder += '\\';
  dosFolder += dosReal.substr(dosCut + 1);
  return dosFolder;
}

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
