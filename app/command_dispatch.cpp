// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_dispatch.h"

#include "app/app_state.h"
#include "app/toolbar.h"
#include "files/image_pair.h"
#include "files/project_commands.h"
#include "files/save_frames.h"
#include "morph/compute.h"
#include "morph/playback.h"
#include "ui/help_viewer.h"
#include "ui/options_info.h"
#include "ui/points_add.h"
#include "ui/points_edit.h"

// Saving and the two point commands leave the image screen in place, so its buttons are drawn
// again here, where the toolbar's own commands return to it; the commands themselves know
// nothing of the toolbar.
void RunCommand(int command) {
  switch (command) {
    case 1: App.quitRequested = ExitCommand(); break;
    case 2: NewProjectCommand(); break;
    case 3: LoadProjectCommand(); break;
    case 4:
      SaveProjectCommand();
      DrawToolbarButtons();
      break;
    case 5: SaveProjectAsCommand(); break;
    case 6: LoadImagePair(); break;
    case 7: SaveAllFramesCommand(); break;
    case 8: SaveSomeFramesCommand(); break;
    case 9:
      AddPointsCommand();
      DrawToolbarButtons();
      break;
    case 10:
      EditPointsCommand();
      DrawToolbarButtons();
      break;
    case 11: ComputeSequence(); break;
    case 12: PlaySequence(); break;
    case 13: OptionsCommand(); break;
    case 14: InfoCommand(); break;
    case 15: HelpCommand(); break;
    default: break;
  }
}
