#include "platform/platform_init.h"

#include "platform/dos_files.h"
#include "platform/host/host.h"
#include "platform/host/key_buffer.h"
#include "platform/host/mouse_units.h"

void PlatformInit(int, char**) {
  HostInit();
  // Keyboard, sound and timing: an empty type-ahead buffer; the speaker starts silent.
  KeyboardInit();
  MouseDriverInit();
  // Text and palette: the terminal is the text screen and the 320 x 200 screen sets its own
  // palette when it is opened, so there is nothing to prepare.
  DosFilesInit();
}
