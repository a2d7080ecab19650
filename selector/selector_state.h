// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout and the state of one file selector dialog, shared by its drawing and its event
// handling.
#include <cstdint>
#include <string>

#include "selector/directory_listing.h"

enum SelectorBox : uint8_t { NameBox = 0, FileBox = 1, DirBox = 2 };

struct BoxRect {
  int x, y, w, h;
  // Inclusive on all four edges, as the mouse tests have always been.
  bool Holds(int px, int py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

namespace SelectorLayout {
constexpr BoxRect NameField{17, 22, 139, 12};
constexpr BoxRect FileList{17, 42, 117, 128};
constexpr BoxRect DirList{169, 60, 117, 110};
constexpr BoxRect OkButton{169, 22, 56, 12};
constexpr BoxRect CancelButton{230, 22, 56, 12};
constexpr BoxRect PathLabel{169, 42, 117, 12};
constexpr int FileRows = 14;
constexpr int DirRows = 12;
constexpr int NameColumns = 15;
constexpr int CharAdvance = 9;  // 8 x 8 glyphs, one blank column between them

// Inside the boxes: where their texts start and the room painted behind them.
struct TextPlace {
  int x, y;
};
constexpr int BoxInset = 2;  // rows and the name start this far inside their box's outline
constexpr BoxRect NameText{NameField.x + BoxInset, NameField.y + BoxInset, NameField.w - 2 * BoxInset, CharAdvance};
constexpr int CursorDrop = 8;    // the cursor is a line under its character cell,
constexpr int CursorLength = 6;  // from its left edge this far to the right
constexpr int PathColumns = 12;  // the end of a longer path is shown
constexpr BoxRect PathText{PathLabel.x + 5, PathLabel.y + 3, PathColumns * CharAdvance, 8};
constexpr int ThumbFromRight = 6;  // the scroll bar's thumb: its left edge from the list's right one
constexpr int ThumbWidth = 4;
constexpr TextPlace OkCaption{190, 25};
constexpr TextPlace CancelCaption{233, 25};

constexpr uint8_t TextColour = 1;
constexpr uint8_t BackColour = 15;
constexpr uint8_t SelectedColour = 12;
constexpr uint8_t FocusColour = 9;
}  // namespace SelectorLayout

struct SelectorState {
  uint16_t MustExist = 1;
  std::string Pattern;
  std::string NameText;
  uint8_t CursorPos = 1;  // from 1; where the next typed character goes
  uint8_t ScrollPos = 1;  // first visible character, from 1
  uint16_t FileTop = 0, FileSel = 0;
  uint16_t DirTop = 0, DirSel = 0;
  uint8_t Focus = NameBox;
  uint8_t PrevFocus = NameBox;
  bool NameDirty = false, FilesDirty = false, DirsDirty = false;
  uint16_t FileTopDrawn = 1, DirTopDrawn = 1;
  uint8_t FileThumbTop = 0, FileThumbBottom = 0, DirThumbTop = 0, DirThumbBottom = 0;
  bool Done = false;
  bool Rebuild = false;
  uint8_t SavedDrive = 0;
  std::string SavedDir;
  std::string ProgramDir;
  std::string Result;
  ListFiles Lists;
};
