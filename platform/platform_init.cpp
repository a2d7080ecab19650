// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform_init.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/private_list_folder.h"
#include "platform/end_program.h"
#include "platform/host/host.h"
#include "platform/host/key_buffer.h"
#include "platform/host/mouse_state.h"
#include "platform/settings.h"
#include "platform/termination.h"

void PlatformInit(int, char**) {
  // A memory size that cannot be meant would only show later as pictures refused for size.
  if (const std::string refusal = XmsSettingRefusal(Settings()); !refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    std::exit(1);
  }
  // An interrupted run still removes its private folder and its unfinished saves; it ends at
  // its next look at the input, in the window as headless.
  CatchTerminationSignals(TerminationStyle::AtNextPoll);
  HostInit();
  SetEndProgramRelease(HostShutdown);
  // Keyboard, sound and timing: an empty type-ahead buffer; the speaker starts silent.
  KeyBufferClear();
  MouseDriverInit();
  // Text and palette: the terminal is the text screen and the 320 x 200 screen sets its own
  // palette when it is opened, so there is nothing to prepare.
  DosFilesInit();
  RemoveStalePrivateListFolders();
}
