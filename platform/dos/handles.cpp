// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/handles.h"

#include <array>
#include <cstddef>

namespace {

constexpr uint16_t FirstHandle = 5;

// The process's handle table, as DOS keeps one per program; a handle is an index into it.
std::array<int, MaxOpenFiles> Descriptors = [] {
  std::array<int, MaxOpenFiles> table{};
  table.fill(-1);
  return table;
}();

}  // namespace

bool TakeHandle(int fd, uint16_t& handle) {
  for (std::size_t i = 0; i < Descriptors.size(); ++i) {
    if (Descriptors[i] < 0) {
      Descriptors[i] = fd;
      handle = static_cast<uint16_t>(FirstHandle + i);
      return true;
    }
  }
  return false;
}

int HostDescriptor(uint16_t handle) {
  if (handle < FirstHandle || handle >= FirstHandle + Descriptors.size()) return -1;
  return Descriptors[handle - FirstHandle];
}

void ReleaseHandle(uint16_t handle) {
  if (handle >= FirstHandle && handle < FirstHandle + Descriptors.size()) Descriptors[handle - FirstHandle] = -1;
}
