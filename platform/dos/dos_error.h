// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The DOS error codes the file layer reports, by name, and the byte that holds the last one. They are the bytes DOS itself gives, so
// they stay plain numbers that FileError and the callers' comparisons take as they are.
#include <cstdint>

namespace DosError {
enum Code : uint8_t {
  None = 0,
  InvalidFunction = 1,  // also what a bad seek or a write through a read-only handle gives
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidDrive = 15,
  NoMoreFiles = 18,
};
}  // namespace DosError

// The result byte of the last DOS operation (drives, files, searches): DosError::None on
// success, else the DOS error code.
inline uint8_t FileError = DosError::None;
