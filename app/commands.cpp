// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands.h"

#include "app/app_state.h"
#include "app/toolbar.h"
#include "files/image_pair.h"
#include "files/project_commands.h"
#include "files/save_frames.h"
#include "lang/texts.h"
#include "morph/compute.h"
#include "morph/playback.h"
#include "ui/help_viewer.h"
#include "ui/options_info.h"
#include "ui/point_commands.h"

void FillCommandNames() {
  for (int k = 1; k <= Command::Count; ++k) App.commandNames[k] = Text(CommandNameText(k));
}

// Saving and the two point commands leave the image screen in place, so its buttons are drawn
// again here, where the toolbar's own commands return to it; the commands themselves know
// nothing of the toolbar.
void RunCommand(int command) {
  switch (command) {
    case Command::Exit: App.quitRequested = ExitCommand(); break;
    case Command::NewProject: NewProjectCommand(); break;
    case Command::LoadProject: LoadProjectCommand(); break;
    case Command::SaveProject:
      SaveProjectCommand();
      DrawToolbarButtons();
      break;
    case Command::SaveProjectAs: SaveProjectAsCommand(); break;
    case Command::LoadImages: LoadImagePair(); break;
    case Command::SaveAllFrames: SaveAllFramesCommand(); break;
    case Command::SaveSomeFrames: SaveSomeFramesCommand(); break;
    case Command::AddPoints:
      AddPointsCommand();
      DrawToolbarButtons();
      break;
    case Command::EditPoints:
      EditPointsCommand();
      DrawToolbarButtons();
      break;
    case Command::Compute: ComputeSequence(); break;
    case Command::Play: PlaySequence(); break;
    case Command::Options: OptionsCommand(); break;
    case Command::Info: InfoCommand(); break;
    case Command::Help: HelpCommand(); break;
    default: break;
  }
}
