// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "platform/window_backend.h"

// Selects the window backend before ProgramEntry, whose first step initialises the platform.
int main(int argc, char** argv) {
  UseWindowBackend();
  return ProgramEntry(argc, argv);
}
