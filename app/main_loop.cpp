// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_state.h"
#include "app/startup.h"
#include "app/toolbar.h"
#include "app/workspace.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "lang/texts.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/keyboard_sound.h"
#include "platform/screen/text_screen.h"
#include "platform/end_program.h"

// Alternates workspace builds with toolbar interactions until a quit is requested, then tears the
// program down. Interactions repeat on one built screen until App.redrawRequested or
// App.quitRequested ends the inner loop. Quit is tested before the outer loop repeats, so a
// confirmed exit builds no further workspace.
void MainLoop() {
  while (true) {
    BuildWorkspace();
    do {
      ToolbarInteraction();
    } while (!App.redrawRequested && !App.quitRequested);
    if (App.quitRequested) return;
  }
}

void Shutdown() {
  XmsRelease();
  for (int slot = 1; slot <= 2; ++slot) {
    if (App.images[slot].bmp.IsOpen) BmpClose(App.images[slot].bmp);
  }
  SetTextMode();
  // A key typed during the last command must not reach the shell.
  if (KeyPressed()) {
    uint8_t scan = 0;
    ReadKey(scan);
  }
  WriteLine(std::string(16, ' ') + Text(TextId::Farewell));
  EndProgram(0);
}
