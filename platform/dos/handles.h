// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS handles over host descriptors: 5, 6, ... as DOS gives them after its five standard ones.
#include <cstdint>

constexpr int MaxOpenFiles = 20;

// A new handle for an open host descriptor; false when all are taken.
bool TakeHandle(int fd, uint16_t& handle);
// The host descriptor of an open handle, -1 for an unknown or closed one.
int HostDescriptor(uint16_t handle);
// Frees the handle; its descriptor is the caller's to close.
void ReleaseHandle(uint16_t handle);
