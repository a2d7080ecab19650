// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/text_screen.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/dos/dos_files.h"

void WriteLine(const std::string& cp437Text) {
  const std::string utf8 = Utf8FromCp437(cp437Text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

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
