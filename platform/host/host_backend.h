// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contract every backend under the host fulfils: a table of its operations. HostInit
// (host.h) chooses one table for the whole run, and every host call goes through it. A backend
// sees this contract only, never the dispatcher.

// The host's pointer: its pixel on the screen shown and the buttons held.
struct HostPointer {
  int x = 0;
  int y = 0;
  bool left = false;
  bool right = false;
};

struct HostBackend {
  bool (*hasDisplay)();
  bool (*openTrueColor)(int width, int height);
  void (*openVga)();
  void (*closeToText)();
  void (*poll)();
  void (*waitRetrace)();
  void (*delay)(unsigned delayMs);
  void (*tone)(unsigned frequencyHz);
  void (*noTone)();
  void (*shutdown)();
  HostPointer (*readPointer)();
  void (*warpPointer)(int x, int y);
  void (*pollKeyboard)();
  void (*keyTaken)();
};

// The window backend HostInit takes when no script is given. Only the program offers one, so
// that the tools, which never open a window, load no display library.
void HostOfferWindow(const HostBackend& window);
