// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/end_program.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos/private_list_folder.h"

namespace {

// Static because the program may end from anywhere, a closed window included, with nothing
// passed down to say what the platform holds.
void (*Release)() = nullptr;

}  // namespace

void SetEndProgramRelease(void (*release)()) { Release = release; }

void EndProgram(int exitCode) {
  if (Release) Release();
  DosFilesShutdown();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}
