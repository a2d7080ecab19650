// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_identity.h"

#include <sys/stat.h>

#include "platform/dos/handles.h"

namespace {

// The widths of st_dev and st_ino differ between platforms, hence the casts to fixed ones.
FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

bool IdentityOfHandle(uint16_t handle, FileIdentity& identity) {
  const int fd = HostDescriptor(handle);
  struct stat info {};
  // A negative descriptor is caught before fstat, and identity keeps its old value on failure.
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  identity = IdentityOf(info);
  return true;
}

bool IdentityOfPath(const std::string& path, bool followLink, FileIdentity& identity) {
  struct stat info {};
  // Only lstat describes a link itself; stat fails on one whose target is gone.
  if ((followLink ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) return false;
  identity = IdentityOf(info);
  return true;
}
