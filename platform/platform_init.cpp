// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform_init.h"

#include <csignal>
#include <cstdlib>

#include "platform/dos_files.h"
#include "platform/host/host.h"
#include "platform/host/key_buffer.h"
#include "platform/host/mouse_state.h"
#include "platform/text_screen.h"

namespace {

// A headless run that is interrupted still removes its private folder. (In the window, SDL
// turns these signals into a request to close, which ends the program the normal way.)
extern "C" void EndOnSignal(int signalNumber) {
  DosFilesShutdown();
  std::_Exit(128 + signalNumber);
}

}  // namespace

void PlatformInit(int, char**) {
  HostInit();
  SetEndProgramRelease(HostShutdown);
  if (HostIsHeadless()) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, EndOnSignal);
  }
  // Keyboard, sound and timing: an empty type-ahead buffer; the speaker starts silent.
  KeyboardInit();
  MouseDriverInit();
  // Text and palette: the terminal is the text screen and the 320 x 200 screen sets its own
  // palette when it is opened, so there is nothing to prepare.
  DosFilesInit();
}
