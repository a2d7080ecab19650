// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/project_commands.h"

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/image_admission.h"
#include "files/image_pair.h"
#include "files/project_file.h"
#include "lang/texts.h"
#include "platform/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/moved_files.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/keyboard_sound.h"
#include "platform/input/mouse.h"
#include "platform/screen/vga_screen.h"
#include "platform/window_close.h"
#include "selector/file_selector.h"
#include "ui/widgets.h"

namespace {

constexpr uint8_t TextColour = 12;
// From x = 10 in steps of 9 pixels, the 35th character would start past the right edge.
constexpr size_t SelectionScreenChars = 34;

void DarkenScreen() {
  const int W = App.screenWidth, H = App.screenHeight;
  for (int phase : {1, 3}) {
    for (int x = phase; x < W; x += 4) VLine(x, 0, H, 0, 0, 0);
    for (int y = phase; y < H; y += 4) HLine(0, y, W, 0, 0, 0);
  }
}

// The driver's defaults for the selection screen stay in force (no wider window), so that the
// pointer cannot leave the 320 x 200 screen.
void SetUpSelectionMouse() {
  MouseReset();
  MouseSetRatio(10, 10);
  MouseSetPosition(320, 100);
  MouseShow();
}

std::string ChooseProjectFile(const std::string& title, uint16_t mustExist) {
  SetVideoMode(0x13);
  DrawSelectionBackdrop();
  VgaDrawText(title, 50, 7, TextColour);
  SetUpSelectionMouse();
  std::string chosen = SelectFile(mustExist, 0, App.startDir, App.projectExtension);
  MouseHide();
  return chosen;
}

std::string EndOf(const std::string& text, size_t maxChars) {
  if (text.size() <= maxChars) return text;
  return "..." + text.substr(text.size() - (maxChars - 3));
}

// The status line is not visible on the selection screen, so a failure is shown there and
// waits for a key, as the other messages of that screen do.
void ShowSaveFailureOnSelectionScreen(const std::string& name) {
  ErrorBeep();
  DrawSelectionBackdrop();
  VgaDrawText(Text(TextId::SaveFailed), 10, 10, TextColour);
  VgaDrawText(EndOf(name, SelectionScreenChars), 10, 20, TextColour);
  WaitForKey();
}

bool WriteProjectReporting(const std::string& name, bool onSelectionScreen) {
  if (!onSelectionScreen) ShowStatus(Text(TextId::SavingProject));
  if (!WriteProjectFile(name)) {
    // projectModified stays set: the user must still see that the work is not saved.
    if (onSelectionScreen) {
      ShowSaveFailureOnSelectionScreen(name);
    } else {
      ShowStatus(Text(TextId::SaveFailed) + name);
      ErrorBeep();
    }
    return false;
  }
  if (!onSelectionScreen) ShowStatus(Text(TextId::ProjectSaved));
  App.projectModified = false;
  return true;
}

void ReadProjectFile(const std::string& name, const std::string& previousName) {
  uint16_t handle = 0;
  // Only read: a project on a CD or in a read-only folder loads as well.
  if (!OpenFileReadOnly(handle, name)) {
    DrawSelectionBackdrop();
    App.projectFileName = previousName;
    VgaDrawText(Text(TextId::CannotOpenFile), 10, 10, TextColour);
    WaitForKey();
    return;
  }
  DrawSelectionBackdrop();
  VgaDrawText(Text(TextId::ReadingProject), 10, 10, TextColour);
  // A newer version and a file that ends early both leave the project as it was.
  if (ReadProject(handle) != ProjectRead::Ok) App.projectFileName = previousName;
  CloseFile(handle);
}

void EmptySlots() {
  for (int n : {1, 2}) {
    BmpClose(App.images[n].bmp);
    App.images[n].fileName.clear();
  }
}

// The images named in the slots now are read again, whatever happened before.
void RereadImages() {
  DrawSelectionBackdrop();
  bool ok = true;
  for (int n : {1, 2}) {
    ImageSlot& slot = App.images[n];
    BmpClose(slot.bmp);
    if (slot.fileName.empty()) {
      ok = false;
      continue;
    }
    // A project moved with its pictures, or copied to another machine, finds them beside it.
    slot.fileName = NameBesideProject(slot.fileName, App.projectFileName);
    if (OpenAndAdmitImage(n, slot.fileName) == ImageRefusal::None) {
      VgaDrawText(Text(TextId::ReadingImages), 10, 10, static_cast<uint8_t>(11 + n));
      CopyImageIntoStore(n);
    } else {
      ok = false;
    }
  }
  if (!ok) EmptySlots();
}

}  // namespace

bool ExitCommand() {
  const int W = App.screenWidth, H = App.screenHeight;
  DarkenScreen();
  DrawButton(" ", W / 2 - 70, H / 2 - 25, 140, 50);
  DrawText(Text(TextId::ReallyExit), W / 2 - 67, H / 2 - 22);
  DrawButton(Text(TextId::ExitOk), W / 2 - 65, H / 2, 60, 20);
  DrawButton(Text(TextId::ExitCancel), W / 2 + 5, H / 2, 60, 20);
  ShowPointer();
  // The button is taken from the same reading as the position, so that the click counts
  // where it was made. Closing the window again while the question stands means yes.
  bool closed = false;
  do {
    TrackPointer();
    closed = TakeCloseRequest();
  } while (!App.leftButton && !closed);
  HidePointer();
  const int px = App.pointerX, py = App.pointerY;
  const bool confirmed = closed || (W / 2 - 65 < px && px < W / 2 - 5 && H / 2 < py && py < H / 2 + 20);
  App.redrawRequested = true;
  return confirmed;
}

void NewProjectCommand() {
  ShowStatus(Text(TextId::NewProjectDone));
  App.pointCount = 0;
  EmptySlots();  // the files of the emptied slots are closed with them
  App.projectFileName.clear();
  App.redrawRequested = true;
  App.framesComputed = false;
}

void LoadProjectCommand() {
  const std::string previousName = App.projectFileName;
  const std::string chosen = ChooseProjectFile(Text(TextId::TitleLoadProject), 1);
  App.projectFileName = chosen;
  if (!chosen.empty()) {
    TakeFolder(chosen);
    ReadProjectFile(chosen, previousName);
  }
  RereadImages();
  App.redrawRequested = true;
  App.videoModeNeeded = true;
  App.framesComputed = false;
}

void WriteProject(const std::string& name) { WriteProjectReporting(name, false); }

void SaveProjectCommand() {
  if (!App.projectFileName.empty()) {
    WriteProject(App.projectFileName);
  } else {
    SaveProjectAsCommand();
  }
}

void SaveProjectAsCommand() {
  const std::string previousName = App.projectFileName;
  const std::string chosen = ChooseProjectFile(Text(TextId::TitleSaveProject), 0);
  App.projectFileName = chosen;
  if (chosen.empty()) {
    App.projectFileName = previousName;
  } else {
    TakeFolder(chosen);
    // A project that was not saved keeps the name it really has on disk.
    if (!WriteProjectReporting(chosen, true)) App.projectFileName = previousName;
  }
  App.redrawRequested = true;
  App.videoModeNeeded = true;
}
