// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The BIOS key codes the program asks for, by name: the character codes and the scan codes
// that ReadKey gives. They are the bytes a PC BIOS puts into its buffer, so they stay numbers.
#include <cstdint>

namespace BiosChar {
enum : uint8_t {
  Backspace = 0x08,
  Tab = 0x09,
  Enter = 0x0D,
  Esc = 0x1B,
  CursorBlock = 0xE0,  // the separate cursor block's keys give this with their scan code
};
}  // namespace BiosChar

namespace BiosScan {
enum : uint8_t {
  Backspace = 0x0E,
  Tab = 0x0F,
  Home = 0x47,
  Up = 0x48,
  PgUp = 0x49,
  Left = 0x4B,
  Right = 0x4D,
  End = 0x4F,
  Down = 0x50,
  PgDn = 0x51,
  Del = 0x53,
  CtrlEnd = 0x75,
  CtrlHome = 0x77,
};
}  // namespace BiosScan
