// SPDX-License-Identifier: GPL-3.0-or-later
#include "selector/file_selector.h"

#include "lang/texts.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/private_list_folder.h"
#include "platform/input/keyboard_sound.h"
#include "platform/input/mouse.h"
#include "platform/screen/vga_screen.h"
#include "selector/selector_draw.h"
#include "selector/selector_event.h"
#include "selector/selector_state.h"
#include "selector/selector_test.h"
#include "ui/key_or_press.h"

namespace {

constexpr size_t ExtensionChars = 3;

// Set only by tests that keep the list files in a folder of their own; otherwise the private
// folder of the process is used.
std::string ListFolderOverride;

std::string StartPattern(const std::string& extension) {
  std::string pattern = "*." + extension.substr(0, ExtensionChars);
  while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
  return pattern;
}

// One reading of the driver, whose own pointer this screen shows; either button counts.
bool EitherButtonDown() {
  uint16_t x = 0, y = 0;
  bool left = false, right = false;
  MouseState(x, y, left, right);
  return left || right;
}

// The caller repaints its own screen as soon as the dialog returns, so "Fehler!" would be gone
// before anyone could read it: it stays until a key or a mouse button, which it takes.
void AwaitAcknowledgement() {
  if (AwaitKeyOrPress(false, EitherButtonDown) == KeyOrPress::Key) {
    uint8_t scan = 0;
    ReadKey(scan);
    return;
  }
  while (EitherButtonDown()) {
  }
}

// NameText, positions, tops and thumbs as a fresh listing starts them; Focus is kept.
void ResetForListing(SelectorState& s) {
  s.NameText = s.Pattern;
  s.ScrollPos = 1;
  s.CursorPos = static_cast<uint8_t>(s.Pattern.size() + 1);
  s.FileTop = s.FileSel = s.DirTop = s.DirSel = 0;
  // Differs from the top index 0, so the first redraw paints both backgrounds and scroll bars.
  s.FileTopDrawn = s.DirTopDrawn = 1;
  s.Rebuild = false;
  s.FileThumbTop = s.FileThumbBottom = s.DirThumbTop = s.DirThumbBottom = 0;
}

// The DOS folder (ending in a backslash) that holds the list files.
std::string SelectorListFolder() {
  // The program's own folder may be read-only or shared, and a planted file of a list
  // file's name could be truncated or read instead; the private folder is the program's alone.
  return ListFolderOverride.empty() ? PrivateListFolder() : ListFolderOverride;
}

// One listing: from making the list files to removing them. False when they could not be made.
bool ShowListing(SelectorState& s) {
  // Without a folder of its own the list files would land in the current directory.
  if (s.ProgramDir.empty() || !CreateListFiles(s.Lists, s.ProgramDir)) {
    VgaDrawText(Text(TextId::SelectorError), SelectorLayout::NameText.x, SelectorLayout::NameText.y,
                SelectorLayout::SelectedColour);
    s.Result.clear();
    s.Done = true;
    RemoveListFiles(s.Lists, s.ProgramDir);
    AwaitAcknowledgement();
    return false;
  }
  ResetForListing(s);
  BuildLists(s.Lists, s.Pattern);
  RedrawSelector(s, true, true, true, true);
  while (!s.Done && !s.Rebuild) {
    SelectorEvent(s);
    RedrawSelector(s, s.NameDirty, s.FilesDirty, s.DirsDirty, false);
  }
  RemoveListFiles(s.Lists, s.ProgramDir);
  return true;
}

}  // namespace

void OverrideSelectorListFolder(const std::string& dosFolder) { ListFolderOverride = dosFolder; }

void SelectorInit() {}

std::string SelectFile(uint16_t mustExist, uint16_t startDrive, const std::string& startDir,
                       const std::string& extension) {
  SelectorState s;
  s.MustExist = mustExist;
  s.ProgramDir = SelectorListFolder();
  s.SavedDir = CurrentDirectory();
  s.SavedDrive = CurrentDrive();
  SelectDrive(static_cast<uint8_t>(startDrive));
  ChangeDirectory(startDir);
  s.Focus = s.PrevFocus = NameBox;
  s.Pattern = StartPattern(extension);
  DrawSelectorFrame();
  while (ShowListing(s) && !s.Done) {
  }
  SelectDrive(s.SavedDrive);
  ChangeDirectory("\\" + s.SavedDir);
  MouseHide();
  return s.Result;
}
