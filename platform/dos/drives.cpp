// SPDX-License-Identifier: GPL-3.0-or-later
// Drive capacities, and host paths seen as DOS paths.
#include "platform/dos/drives.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos_error.h"
#include "platform/dos/paths.h"
#include "platform/program_folder.h"

namespace {

std::string DriveLetterPrefix(int drive) { return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\"; }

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
  const ProgramFolderChoice choice = ChooseProgramFolder(real, home != nullptr ? home : "", writable);
  // Every save would fail without a word: the reason is told once, at start.
  if (!choice.problem.empty()) std::fprintf(stderr, "qvelor: %s\n", choice.problem.c_str());
  std::string dosFolder = DosPathFromHost(choice.folder);
  if (dosFolder.empty()) return dosReal;
  // The root's DOS path ends in its backslash already.
  if (dosFolder.back() != '\\') dosFolder += '\\';
  dosFolder += dosReal.substr(dosCut + 1);
  return dosFolder;
}
