// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which file a name or an open handle is, as the host tells files apart: by device and inode,
// whatever spelling, alias or link led there.
#include <cstdint>
#include <string>

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file an open DOS handle reads; false when the handle is not open.
bool IdentityOfHandle(uint16_t handle, FileIdentity& identity);
// The file at a host path, with a link at its end followed or taken as itself; false when
// nothing is there.
bool IdentityOfPath(const std::string& path, bool followLink, FileIdentity& identity);
