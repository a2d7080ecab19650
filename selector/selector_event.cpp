// SPDX-License-Identifier: GPL-3.0-or-later
#include "selector/selector_event.h"

#include "platform/input/bios_keys.h"
#include "platform/dos/dos_files.h"
#include "platform/input/keyboard_sound.h"
#include "platform/input/mouse.h"
#include "selector/selector_accept.h"
#include "selector/selector_draw.h"

namespace {

using namespace SelectorLayout;

constexpr uint8_t FirstTypedChar = 0x1F;
constexpr size_t MaxNameLength = 255;

// Position and buttons come from one call, so they belong together. FollowPointer selects x or y
// through a member pointer.
struct PointerReading {
  int16_t x, y;
  bool left, right;
};

PointerReading ReadPointer() {
  uint16_t x = 0, y = 0;
  bool left = false, right = false;
  MouseState(x, y, left, right);
  // On this screen the driver counts two units per pixel column.
  return {static_cast<int16_t>(x >> 1), static_cast<int16_t>(y), left, right};
}

// The three columns of the navigation table. Values are not limited here; the redraw puts
// them back in range, which is what makes End scroll by one row.
bool NameFieldKey(SelectorState& s, uint8_t scan) {
  switch (scan) {
    case BiosScan::Up:
      s.Focus = DirBox;
      return true;
    case BiosScan::Down:
      s.Focus = FileBox;
      return true;
    case BiosScan::Left:
      --s.CursorPos;
      return true;
    case BiosScan::Right:
      ++s.CursorPos;
      return true;
    // Claimed without effect: returning false would make NavigationKeys drop the redraw mark.
    case BiosScan::PgUp:
    case BiosScan::PgDn:
      return true;
    case BiosScan::Home:
      s.CursorPos = s.ScrollPos;
      return true;
    case BiosScan::End:
      // From scroll 1 this gives cursor 16, and if the name is long enough the redraw moves the
      // scroll to 2.
      s.CursorPos = static_cast<uint8_t>(s.ScrollPos + NameColumns);
      return true;
    case BiosScan::CtrlHome:
      s.CursorPos = 1;
      return true;
    case BiosScan::CtrlEnd:
      s.CursorPos = static_cast<uint8_t>(s.NameText.size() + 1);
      return true;
    case BiosScan::Del:
      // The cursor stays where it is and the rest of the name moves up to it; behind the last
      // character there is nothing to delete.
      if (s.CursorPos >= 1 && s.CursorPos <= s.NameText.size()) s.NameText.erase(s.CursorPos - 1, 1);
      return true;
    default:
      return false;
  }
}

bool ListKey(uint16_t& sel, uint16_t top, uint16_t count, int rows, uint8_t scan) {
  // One row less than a page, so a row stays in view: in the file list PgDn from row 13 at top 0
  // selects 26, and row 13 becomes the top.
  const int page = rows - 1;
  switch (scan) {
    case BiosScan::Up:
      --sel;
      return true;
    case BiosScan::Down:
      ++sel;
      return true;
    case BiosScan::PgUp:
      // Going below 0 wraps: 5 - 13 gives 65528, which KeepListInRange takes as wrapped and turns
      // into 0.
      sel = static_cast<uint16_t>(sel - page);
      return true;
    case BiosScan::PgDn:
      sel = static_cast<uint16_t>(sel + page);
      return true;
    case BiosScan::Home:
      sel = top;
      return true;
    case BiosScan::End:
      sel = static_cast<uint16_t>(top + rows);
      return true;
    case BiosScan::CtrlHome:
      sel = 0;
      return true;
    case BiosScan::CtrlEnd:
      // One past the last record; the redraw pulls it back to count - 1, or to 0 for an empty
      // list.
      sel = count;
      return true;
    case BiosScan::Del:
      return true;
    default:
      return false;
  }
}

bool FileListKey(SelectorState& s, uint8_t scan) {
  if (scan == BiosScan::Left) return true;
  if (scan == BiosScan::Right) {
    s.Focus = DirBox;
    return true;
  }
  return ListKey(s.FileSel, s.FileTop, s.Lists.FileCount, FileRows, scan);
}

bool DirListKey(SelectorState& s, uint8_t scan) {
  if (scan == BiosScan::Right) return true;
  if (scan == BiosScan::Left) {
    s.Focus = FileBox;
    return true;
  }
  return ListKey(s.DirSel, s.DirTop, s.Lists.DirCount, DirRows, scan);
}

// Takes back the mark that HandleSelectorInput set for the focused box before it looked at the
// key.
void ClearFocusedDirty(SelectorState& s) {
  if (s.Focus == NameBox) s.NameDirty = false;
  if (s.Focus == FileBox) s.FilesDirty = false;
  if (s.Focus == DirBox) s.DirsDirty = false;
}

// Returns whether the key is still free to be taken as a typed character.
bool NavigationKeys(SelectorState& s, const SelectorInput& in) {
  // Only cursor-block keys are handled here. They are never left free afterwards, because E0h
  // would pass the test for typed characters.
  if (in.Char != BiosChar::CursorBlock) return true;
  bool known = s.Focus == NameBox   ? NameFieldKey(s, in.Scan)
               : s.Focus == FileBox ? FileListKey(s, in.Scan)
                                    : DirListKey(s, in.Scan);
  // Cursor-block keys without an entry (Insert, Ctrl with an arrow) do nothing at all,
  // rather than arriving in the name field as character E0h.
  if (!known) ClearFocusedDirty(s);
  return false;
}

void InsertTypedChar(SelectorState& s, char c) {
  // The cursor counts from 1 and the string from 0: typing X at cursor 3 in "ABC" inserts at index
  // 2 and gives "ABXC" with the cursor at 4.
  size_t at = s.CursorPos >= 1 ? s.CursorPos - 1u : 0u;
  if (at > s.NameText.size()) at = s.NameText.size();
  s.NameText.insert(at, 1, c);
  // A full name still takes the new character and loses its last one instead.
  if (s.NameText.size() > MaxNameLength) s.NameText.resize(MaxNameLength);
  s.NameDirty = true;
  ++s.CursorPos;
}

// The first record whose first byte is the letter or later, or count when there is none.
uint16_t TypeAhead(uint16_t handle, uint16_t count, uint8_t letter) {
  uint16_t sel = 0;
  SeekFile(handle, 0);
  // The count is tested before the read, so no byte is read past the last record. The list has to
  // be sorted: with records starting A, C and M, the letter D stops at index 2, while N returns 3,
  // which the redraw turns into the last record.
  while (sel < count && ReadByte(handle) < letter) {
    ++sel;
    SeekFile(handle, int32_t{sel} * ListRecordBytes);
  }
  return sel;
}

void TypedChar(SelectorState& s, uint8_t c) {
  if (s.Focus == NameBox) {
    InsertTypedChar(s, static_cast<char>(c));
    return;
  }
  // Lower-case letters are raised for the list search only; the name field above takes the
  // character as typed.
  uint8_t letter = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
  if (s.Focus == FileBox) {
    s.FileSel = TypeAhead(s.Lists.handles[FileListSorted], s.Lists.FileCount, letter);
  } else {
    s.DirSel = TypeAhead(s.Lists.handles[DirListSorted], s.Lists.DirCount, letter);
  }
}

void Backspace(SelectorState& s) {
  if (s.CursorPos > 1) {
    // Stepping back first makes the cursor point at the character to remove: in "ABC" cursor 3
    // becomes 2 and B goes.
    --s.CursorPos;
    if (s.CursorPos <= s.NameText.size()) s.NameText.erase(s.CursorPos - 1, 1);
    s.NameDirty = true;
  }
}

// The three boxes do not overlap, so at most one of these blocks acts on a click.
void LeftClick(SelectorState& s, int x, int y) {
  if (NameField.Holds(x, y)) {
    s.Focus = NameBox;
    s.NameDirty = true;
    // With scroll 1, a click at x 46 is 29 pixels into the box, 29 / 9 = 3, so the cursor goes to
    // 4. Clicks behind the text are pulled back by the redraw.
    s.CursorPos = static_cast<uint8_t>(s.ScrollPos + (x - NameField.x) / CharAdvance);
  }
  if (FileList.Holds(x, y)) {
    s.Focus = FileBox;
    s.FilesDirty = true;
    uint16_t old = s.FileSel;
    s.FileSel = static_cast<uint16_t>(s.FileTop + (y - FileList.y) / CharAdvance);
    // A click on the row already selected accepts it, but only if the list had the focus before
    // this event; otherwise the click just brings the focus here.
    if (s.FileSel == old && s.PrevFocus == FileBox) {
      s.Rebuild = true;
      AcceptFileList(s);
    }
  }
  if (DirList.Holds(x, y)) {
    s.Focus = DirBox;
    s.DirsDirty = true;
    uint16_t old = s.DirSel;
    s.DirSel = static_cast<uint16_t>(s.DirTop + (y - DirList.y) / CharAdvance);
    // The same rule as in the file list: accept only a selected row in a list that already had the
    // focus.
    if (s.DirSel == old && s.PrevFocus == DirBox) {
      s.Rebuild = true;
      AcceptDirList(s);
    }
  }
}

// Reads the pointer until the right button is up or the coordinate moved beyond the
// threshold; returns the last reading.
PointerReading FollowPointer(int16_t PointerReading::*axis, int16_t old, int threshold) {
  PointerReading p;
  // The pointer is read before the first test, so the caller gets a reading even if the button is
  // already up.
  do {
    p = ReadPointer();
  } while (p.right && p.*axis - old <= threshold && old - p.*axis <= threshold);
  return p;
}

void DragCursor(SelectorState& s, int16_t x) {
  s.Focus = NameBox;
  PointerReading p;
  do {
    int16_t old = x;
    p = FollowPointer(&PointerReading::x, old, 3);
    x = p.x;
    // Each move beyond 3 pixels is one step, however far it went, and its end is the next starting
    // point: from 100, a reading of 103 waits on, and 104 steps right.
    if (x < old - 3) --s.CursorPos;
    if (x > old + 3) ++s.CursorPos;
    // The drag stays in this loop until release, so it has to paint by itself. The redraw also
    // limits the cursor before the next step can push it further out.
    RedrawSelector(s, true, false, false, false);
  } while (p.right);
}

void DragFileList(SelectorState& s, int16_t y) {
  s.Focus = FileBox;
  PointerReading p;
  do {
    int16_t old = y;
    p = FollowPointer(&PointerReading::y, old, 1);
    y = p.y;
    // Half the pointer's travel, so that the list can be steered row by row.
    if (y < old - 1) s.FileSel = static_cast<uint16_t>(s.FileSel - (old - y) / 2);
    // A move from 100 to 105 goes down 5 / 2 = 2 rows; the smallest move that gets here, 2 pixels,
    // gives one.
    if (y > old + 1) s.FileSel = static_cast<uint16_t>(s.FileSel + (y - old) / 2);
    RedrawSelector(s, false, true, false, false);
  } while (p.right);
}

void DragDirList(SelectorState& s, int16_t y) {
  s.Focus = DirBox;
  PointerReading p;
  do {
    int16_t old = y;
    p = FollowPointer(&PointerReading::y, old, 2);
    y = p.y;
    // Unlike the file list, one row per move beyond 2 pixels, whatever its length.
    if (y < old - 2) --s.DirSel;
    if (y > old + 2) ++s.DirSel;
    RedrawSelector(s, false, false, true, false);
  } while (p.right);
}

void RightDrag(SelectorState& s, int16_t x, int16_t y) {
  if (NameField.Holds(x, y)) DragCursor(s, x);
  if (FileList.Holds(x, y)) DragFileList(s, y);
  if (DirList.Holds(x, y)) DragDirList(s, y);
}

}  // namespace

SelectorInput TakeSelectorInput() {
  SelectorInput in;
  PointerReading p{};
  // Each reading is taken once and used for all it tells: a second reading could already
  // see the button released, or the pointer moved on.
  for (;;) {
    // Keys are looked at before the mouse, so a waiting key wins over a held button. It returns
    // with both button flags false and x and y still -1.
    if (KeyPressed()) {
      in.Char = ReadKey(in.Scan);
      return in;
    }
    p = ReadPointer();
    if (p.left || p.right) break;
  }
  // The buttons are kept from the reading that ended the wait, because the loop below overwrites p
  // until the left button is up.
  in.Left = p.left;
  in.Right = p.right;
  // A left click acts where the button is released.
  while (p.left) p = ReadPointer();
  // For a left click this is the place of release, for a right press the place where RightDrag
  // starts measuring.
  in.x = p.x;
  in.y = p.y;
  return in;
}

void HandleSelectorInput(SelectorState& s, const SelectorInput& in) {
  s.NameDirty = s.Focus == NameBox;
  s.FilesDirty = s.Focus == FileBox;
  s.DirsDirty = s.Focus == DirBox;
  // Stored before any handler can move the focus: LeftClick compares with it, and RedrawSelector
  // uses it to restore the old frame.
  s.PrevFocus = s.Focus;
  bool unclaimed = NavigationKeys(s, in);
  if (in.Char == BiosChar::Enter || (in.Left && OkButton.Holds(in.x, in.y))) {
    s.Rebuild = true;
    unclaimed = false;
    AcceptFocused(s);
  }
  // Shift+Tab arrives from the BIOS with the Tab scan code and character 0. Adding 2 modulo 3
  // steps backwards, so the name field, 0, goes to the directory list, 2.
  if (in.Scan == BiosScan::Tab && (in.Char == BiosChar::Tab || in.Char == 0)) {
    s.Focus = in.Char == BiosChar::Tab ? static_cast<uint8_t>((s.Focus + 1) % 3)
                                 : static_cast<uint8_t>((s.Focus + 2) % 3);
    unclaimed = false;
  }
  // Ctrl+H gives the same character with another scan code, so both are tested.
  if (in.Char == BiosChar::Backspace && in.Scan == BiosScan::Backspace) {
    Backspace(s);
    unclaimed = false;
  }
  if (in.Char == BiosChar::Esc || (in.Left && CancelButton.Holds(in.x, in.y))) {
    // Cancelling ends the dialog with an empty Result.
    s.Result.clear();
    s.Done = true;
    unclaimed = false;
  }
  // A mouse event has character 0 and so never types anything.
  if (unclaimed && in.Char >= FirstTypedChar) TypedChar(s, in.Char);
  if (in.Left) LeftClick(s, in.x, in.y);
  if (in.Right) RightDrag(s, in.x, in.y);
}

void SelectorEvent(SelectorState& s) { HandleSelectorInput(s, TakeSelectorInput()); }
