// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/toolbar.h"
#include "app/workspace.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "lang/texts.h"
#include "morph/program_input.h"
#include "platform/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/end_program.h"
#include "platform/input/keyboard_sound.h"
#include "platform/input/mouse.h"
#include "platform/platform_init.h"
#include "platform/screen/graphics_kit.h"
#include "platform/screen/text_screen.h"
#include "selector/file_selector.h"

// The program's one state for its whole run; start-up gives it its defaults.
AppState App;

namespace {

// Being [[noreturn]], a call can close a switch case without a break. The exit code is 0 even
// though the start was refused.
[[noreturn]] void EndWithLine(const std::string& cp437Line) {
  WriteLine(cp437Line);
  EndProgram(0);
}

void ApplyCommandLine(int argc, char** argv) {
  switch (ReadScreenParameter(argc, argv)) {
    case ScreenParameter::Large:
      App.screenWidth = 800;
      App.screenHeight = 600;
      break;
    case ScreenParameter::Invalid: EndWithLine(Text(TextId::InvalidParameter));
    case ScreenParameter::Default: break;
  }
}

// Screen size is left alone here, because the command line has already set it. Clearing the two
// file names is what marks both image slots as empty.
void SetDefaults() {
  App.startBlend = 0.25L;
  App.endBlend = 0.75L;
  App.newStartTransl = 0.0L;
  App.newEndTransl = 1.0L;
  App.projectFileName.clear();
  App.frameBaseName.clear();
  App.images[1].fileName.clear();
  App.images[2].fileName.clear();
  App.newRadius = 20;
  App.drawnRadius = 20;
  App.pointCount = 0;
  App.quitRequested = false;
  App.projectModified = false;
}

// The reset is tried only after a mouse was detected; failure of either step ends the program.
void RequireMouse() {
  if (!MouseDetect() || !MouseReset()) EndWithLine(Text(TextId::NoMouse));
}

void ReserveExtendedMemory() {
  const uint32_t largest = XmsLargestFree();
  const uint32_t maxKb = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
  // The count is capped before the cast so that it cannot turn negative: 3000000000 becomes
  // 2147483647.
  App.xmsKb = static_cast<int32_t>(largest > maxKb ? maxKb : largest);
  // The limit is exclusive: 500 is refused and 501 goes on to the reservation, which must also
  // succeed. App.xmsKb keeps the reserved size, against which the toolbar later checks whether a
  // sequence fits.
  if (App.xmsKb > 500 && XmsReserve(static_cast<uint32_t>(App.xmsKb))) return;
  EndWithLine(Text(TextId::NoXms));
}

}  // namespace

ScreenParameter ReadScreenParameter(int argc, const char* const* argv) {
  // argc counts the program name too, so 2 means one parameter. With none, or with two or more,
  // the default screen is used; a single one must match exactly, so "800X600" is Invalid.
  if (argc != 2) return ScreenParameter::Default;
  return std::strcmp(argv[1], "800x600") == 0 ? ScreenParameter::Large : ScreenParameter::Invalid;
}

std::string ProgramFolder(const std::string& programPath) {
  std::string folder = programPath;
  // Characters are dropped from the end until a backslash is last: D:\PROG.EXE shrinks to D:\. At
  // least one character goes before the first test, so an argument that already ends in a
  // backslash loses its last folder name.
  do {
    if (!folder.empty()) folder.pop_back();
  } while (folder.size() >= 2 && folder.back() != '\\');
  return folder;
}

// The order matters: the help path is built from App.startDir, and extended memory comes last, so
// a bad parameter or a missing mouse ends the program before any block is reserved.
void StartUp(int argc, char** argv) {
  App.videoModeNeeded = true;
  App.framesComputed = false;
  ApplyCommandLine(argc, argv);
  App.startDir = ProgramFolder(ProgramFilePath());
  App.helpFilePath = App.startDir + Text(TextId::HelpFileName);
  SetDefaults();
  FillCommandNames();
  RequireMouse();
  FillFalloffTable();
  ReserveExtendedMemory();
}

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

// No return value is needed after Shutdown, which does not come back.
int ProgramEntry(int argc, char** argv) {
  PlatformInit(argc, argv);
  BmpInit();
  XmsInit();
  SelectorInit();
  StartUp(argc, argv);
  MainLoop();
  Shutdown();
}
