// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/output_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"
#include "platform/dos/staged_files.h"
#include "platform/dos/write_faults.h"

namespace {

// A full disk shows as a short write or as ENOSPC; DOS would call both a failed write.
uint8_t WriteErrorOf(int hostError) {
  return hostError == ENOSPC || hostError == EDQUOT || hostError == EFBIG ? DosError::InvalidFunction
                                                                          : DosError::AccessDenied;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size, int& hostError) {
  const size_t allowed = WriteAllowance(size);
  size_t done = 0;
  while (done < size) {
    // Once done reaches the allowance nothing more is written: with 40 of 100 bytes allowed, put
    // becomes 0 after the fortieth and the call fails with ENOSPC.
    const ssize_t put = done < allowed ? write(fd, bytes + done, allowed - done) : 0;
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      hostError = put < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// The host name the file takes: an existing entry's, else the creation form of the name.
uint8_t TargetName(const OutputFolder& folder, const std::string& name, std::string& hostName) {
  if (const FolderEntry* match = FindByDosName(folder.entries, name)) {
    FolderEntry entry;
    // The folder was listed without details, so kind and attributes are read from the host now, at
    // the time of the write.
    DescribeHostPath(HostJoin(folder.hostDir, match->hostName), match->hostName, entry);
    if (entry.kind != HostKind::File || (entry.attr & AttrReadOnly) != 0) return DosError::AccessDenied;
    hostName = match->hostName;
    return DosError::None;
  }
  const std::string form = CreationForm(WithoutTrailingBlanks(name));
  if (form.empty()) return DosError::PathNotFound;
  hostName = Utf8FromCp437(form);
  return DosError::None;
}

}  // namespace

bool OpenOutputFolder(const std::string& dosPath, OutputFolder& folder, uint8_t& error) {
  DosLocation location;
  if (!ResolveDirectory(dosPath, location, error)) return false;
  folder.hostDir = HostPathOf(location);
  if (!ListHostFolder(folder.hostDir, folder.entries, error, false)) return false;
  // umask can be read only by setting it. For a moment the whole process has a mask of 0, so no
  // other thread may create files here. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  folder.permissions = 0666 & ~mask;
  error = 0;
  return true;
}

uint8_t WriteWholeFile(const OutputFolder& folder, const std::string& name, const void* bytes,
                       size_t size) {
  std::string hostName;
  if (const uint8_t refused = TargetName(folder, name, hostName); refused != DosError::None) return refused;
  int fd = -1;
  int slot = -1;
  // Private while it grows; the file gets the folder's permissions only when it is whole.
  if (!CreateStagedTemporary(HostJoin(folder.hostDir, hostName), 0600, fd, slot)) return DosErrorOf(errno, true);
  int hostError = 0;
  // fchmod ignores the creation mask, so permissions must have it applied already. The comma keeps
  // errno before yielding false.
  bool ok = fchmod(fd, static_cast<mode_t>(folder.permissions)) == 0 || (hostError = errno, false);
  ok = ok && WriteAll(fd, static_cast<const uint8_t*>(bytes), size, hostError);
  // The descriptor is closed even after a failure. An error that shows only on closing fails the
  // file too, but does not replace an earlier one.
  if (close(fd) != 0 && ok) {
    ok = false;
    hostError = errno;
  }
  // Every way past the creation settles the slot, by abandoning or by committing it; a commit is
  // tried only after the close has succeeded.
  if (!ok) {
    AbandonStaged(slot);
  } else if (!CommitStaged(slot)) {
    ok = false;
    hostError = errno;
  }
  return ok ? uint8_t{DosError::None} : WriteErrorOf(hostError);
}
