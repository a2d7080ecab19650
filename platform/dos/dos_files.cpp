// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/dos_files.h"
#include "platform/dos/search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/cp437.h"
#include "platform/dos/handles.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"
#include "platform/dos/staged_files.h"
#include "platform/dos/write_faults.h"
#include "platform/settings.h"
#include "platform/termination.h"

namespace {

// What a failed open or create leaves in the caller's variable: never a valid handle.
constexpr uint16_t NoHandle = 0xFFFF;

// Opens a regular file only: a pipe or device named by a project file must not hang the
// program or act on hardware, so nothing blocks and anything but a file is refused.
bool OpenRegular(const std::string& hostPath, int flags, int& fd) {
  fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    FileError = DosErrorOf(errno, true);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    FileError = DosError::AccessDenied;
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return true;
}

bool Register(int fd, uint16_t& handle) {
  if (TakeHandle(fd, handle)) return true;
  close(fd);
  FileError = DosError::TooManyOpenFiles;
  return false;
}

// The folder entry a DOS name leads to; "." and ".." name no file.
bool ResolveNamed(const std::string& name, DosTarget& target) {
  uint8_t error = DosError::None;
  if (!ResolveTarget(name, target, error)) {
    FileError = error;
    return false;
  }
  if (target.dotName) {
    FileError = DosError::AccessDenied;
    return false;
  }
  return true;
}

// The host path of an existing regular file named by a DOS path; FileError says why not.
bool ExistingFile(const std::string& name, bool forWriting, std::string& hostPath) {
  DosTarget target;
  if (!ResolveNamed(name, target)) return false;
  if (!target.found) {
    FileError = DosError::FileNotFound;
    return false;
  }
  if (target.entry.kind != HostKind::File || (forWriting && (target.entry.attr & AttrReadOnly) != 0)) {
    FileError = DosError::AccessDenied;
    return false;
  }
  hostPath = HostJoin(HostPathOf(target.folder), target.entry.hostName);
  return true;
}

bool OpenWith(uint16_t& handle, const std::string& name, bool forWriting) {
  FileError = DosError::None;
  handle = NoHandle;
  std::string hostPath;
  int fd = -1;
  if (!ExistingFile(name, forWriting, hostPath)) return false;
  if (!OpenRegular(hostPath, forWriting ? O_RDWR : O_RDONLY, fd)) return false;
  return Register(fd, handle);
}

// The host path a new file of the target's name gets; empty (FileError 3) when the name
// makes none.
std::string NewFilePath(const DosTarget& target) {
  std::string form = CreationForm(WithoutTrailingBlanks(target.lastName));
  if (form.empty() || DosPathLength(target.folder, form.size()) > MaxDosPath) {
    FileError = DosError::PathNotFound;
    return {};
  }
  return HostJoin(HostPathOf(target.folder), Utf8FromCp437(form));
}

bool CreateNew(const DosTarget& target, int& fd) {
  const std::string hostPath = NewFilePath(target);
  return !hostPath.empty() && OpenRegular(hostPath, O_RDWR | O_CREAT | O_EXCL, fd);
}

bool MayReplace(const DosTarget& target) {
  if (target.entry.kind != HostKind::File || (target.entry.attr & AttrReadOnly) != 0) {
    FileError = DosError::AccessDenied;
    return false;
  }
  return true;
}

std::string ExistingPath(const DosTarget& target) {
  return HostJoin(HostPathOf(target.folder), target.entry.hostName);
}

bool TruncateExisting(const DosTarget& target, int& fd) {
  return MayReplace(target) && OpenRegular(ExistingPath(target), O_RDWR | O_TRUNC, fd);
}

// The temporary of a whole-file save, with the permissions of the file it will replace.
bool CreateTemporary(const DosTarget& target, const std::string& finalPath, int& fd, int& slot) {
  if (!CreateStagedTemporary(finalPath, 0644, fd, slot)) {
    FileError = DosErrorOf(errno, true);
    return false;
  }
  struct stat info {};
  if (target.found && stat(finalPath.c_str(), &info) == 0) fchmod(fd, info.st_mode & 07777);
  return true;
}

// The position of a handle, or -1 with FileError set.
off_t Position(int fd) {
  off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) FileError = DosError::InvalidFunction;
  return position;
}

int32_t Capped(off_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

}  // namespace

void DosFilesInit() {
  InjectWriteFaultFromText(Settings().failWrites);
  DosPathsInit();
  ResetSearch();
}

bool OpenFile(uint16_t& handle, const std::string& name) { return OpenWith(handle, name, true); }

bool OpenFileReadOnly(uint16_t& handle, const std::string& name) { return OpenWith(handle, name, false); }

bool CreateFile(uint16_t& handle, const std::string& name) {
  FileError = DosError::None;
  handle = NoHandle;
  DosTarget target;
  if (!ResolveNamed(name, target)) return false;
  int fd = -1;
  if (!(target.found ? TruncateExisting(target, fd) : CreateNew(target, fd))) return false;
  return Register(fd, handle);
}

bool CloseFile(uint16_t handle) {
  FileError = DosError::None;
  int fd = HostDescriptor(handle);
  if (fd < 0) {
    FileError = DosError::InvalidHandle;
    return false;
  }
  const int slot = StagedSlotOf(handle);
  ReleaseHandle(handle);
  if (slot >= 0) AbandonStaged(slot);
  if (close(fd) != 0 && errno != EINTR) {
    FileError = DosError::AccessDenied;
    return false;
  }
  return true;
}

bool CreateFileWhole(uint16_t& handle, const std::string& name) {
  // A save of many files is where a program asked to end spends its time; it ends between
  // two of them.
  EndIfTerminationRequested();
  FileError = DosError::None;
  handle = NoHandle;
  DosTarget target;
  if (!ResolveNamed(name, target)) return false;
  if (target.found && !MayReplace(target)) return false;
  const std::string finalPath = target.found ? ExistingPath(target) : NewFilePath(target);
  if (finalPath.empty()) return false;
  int fd = -1;
  int slot = -1;
  if (!CreateTemporary(target, finalPath, fd, slot)) {
    // A folder closed to new files may still hold a file that can be written over, once
    // the new bytes are all there and room for them is reserved.
    if (!target.found || errno != EACCES) return false;
    FileError = DosError::None;
    if (!StageInPlace(finalPath, fd, slot)) {
      FileError = DosErrorOf(errno, true);
      return false;
    }
  }
  if (!TakeHandle(fd, handle)) {
    AbandonStaged(slot);
    close(fd);
    FileError = DosError::TooManyOpenFiles;
    return false;
  }
  StageHandle(slot, handle);
  return true;
}

bool CommitFile(uint16_t handle) {
  const int slot = StagedSlotOf(handle);
  if (slot < 0) return CloseFile(handle);
  FileError = DosError::None;
  const int fd = HostDescriptor(handle);
  ReleaseHandle(handle);
  // Some file systems report a full disk only when the file is closed.
  if (close(fd) != 0 && errno != EINTR) {
    AbandonStaged(slot);
    FileError = DosError::InvalidFunction;
    return false;
  }
  if (!CommitStaged(slot)) {
    FileError = DosErrorOf(errno, true);
    return false;
  }
  return true;
}

void AbandonFile(uint16_t handle) {
  const uint8_t kept = FileError;
  CloseFile(handle);
  FileError = kept;
}

bool EraseFile(const std::string& name) {
  FileError = DosError::None;
  std::string hostPath;
  if (!ExistingFile(name, true, hostPath)) return false;
  if (unlink(hostPath.c_str()) != 0) {
    FileError = DosErrorOf(errno, true);
    return false;
  }
  return true;
}

void ReadBlock(uint16_t handle, uint16_t count, void* buffer) {
  FileError = DosError::None;
  int fd = HostDescriptor(handle);
  if (fd < 0 || (buffer == nullptr && count > 0)) {
    FileError = DosError::InvalidFunction;
    return;
  }
  auto* bytes = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t got = read(fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      FileError = DosError::InvalidFunction;
      return;
    }
    if (got == 0) return;
    done += static_cast<size_t>(got);
  }
}

void WriteBlock(uint16_t handle, uint16_t count, const void* buffer) { WriteWholeBlock(handle, count, buffer); }

void WriteWholeBlock(uint16_t handle, uint32_t count, const void* buffer) {
  FileError = DosError::None;
  int fd = HostDescriptor(handle);
  if (fd < 0 || (buffer == nullptr && count > 0)) {
    FileError = DosError::InvalidFunction;
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const size_t allowed = StagedSlotOf(handle) >= 0 ? WriteAllowance(count) : count;
  size_t done = 0;
  while (done < count) {
    ssize_t put = done < allowed ? write(fd, bytes + done, allowed - done) : 0;
    if (put < 0 && errno == EINTR) continue;
    // A full disk shows as a short write; callers must learn of it.
    if (put <= 0) {
      FileError = DosError::InvalidFunction;
      return;
    }
    done += static_cast<size_t>(put);
  }
}

uint8_t ReadByte(uint16_t handle) {
  uint8_t value = 0;
  ReadBlock(handle, 1, &value);
  return value;
}

uint16_t ReadWord(uint16_t handle) {
  uint8_t bytes[2] = {0, 0};
  ReadBlock(handle, 2, bytes);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void WriteByte(uint16_t handle, uint8_t value) { WriteBlock(handle, 1, &value); }

void WriteWord(uint16_t handle, uint16_t value) {
  uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  WriteBlock(handle, 2, bytes);
}

void SeekFile(uint16_t handle, int32_t position) {
  FileError = DosError::None;
  int fd = HostDescriptor(handle);
  if (fd < 0) {
    FileError = DosError::InvalidHandle;
    return;
  }
  // DOS would take a negative position as one near 4 GB; reading there gives nothing useful.
  if (position < 0 || lseek(fd, position, SEEK_SET) < 0) FileError = DosError::InvalidFunction;
}

int32_t FilePosition(uint16_t handle) {
  FileError = DosError::None;
  int fd = HostDescriptor(handle);
  if (fd < 0) {
    FileError = DosError::InvalidHandle;
    return 0;
  }
  off_t position = Position(fd);
  return position < 0 ? 0 : Capped(position);
}

int32_t FileLength(uint16_t handle) {
  FileError = DosError::None;
  int fd = HostDescriptor(handle);
  if (fd < 0) {
    FileError = DosError::InvalidHandle;
    return 0;
  }
  off_t position = Position(fd);
  if (position < 0) return 0;
  off_t length = lseek(fd, 0, SEEK_END);
  if (length < 0 || lseek(fd, position, SEEK_SET) < 0) {
    FileError = DosError::InvalidFunction;
    return 0;
  }
  return Capped(length);
}

bool AtEndOfFile(uint16_t handle) {
  int32_t position = FilePosition(handle);
  if (FileError != 0) return true;  // a reading loop over a bad handle must end
  int32_t length = FileLength(handle);
  return FileError != 0 || position >= length;
}

bool ChangeDirectory(const std::string& path) {
  FileError = DosError::None;
  DosLocation location;
  uint8_t error = DosError::None;
  if (!ResolveDirectory(path, location, error)) {
    FileError = error;
    return false;
  }
  SetDriveCurrentParts(location.drive, location.hostParts);
  return true;
}

std::string CurrentDirectory() {
  FileError = DosError::None;
  int drive = CurrentDriveNumber();
  return DosNamesOf(DosLocation{drive, DriveCurrentParts(drive)});
}

bool SelectDrive(uint8_t drive) {
  FileError = DosError::None;
  if (drive != 0) SetCurrentDriveNumber(drive);
  return true;
}

uint8_t CurrentDrive() {
  FileError = DosError::None;
  return static_cast<uint8_t>(CurrentDriveNumber());
}
