// SPDX-License-Identifier: GPL-3.0-or-later
#include "selector/selector_draw.h"

#include <string>

#include "lang/texts.h"
#include "platform/dos/dos_files.h"
#include "platform/input/mouse.h"
#include "platform/screen/vga_screen.h"

namespace {

using namespace SelectorLayout;

// Selections that went below 0 wrap to large values; none of the lists gets near this.
constexpr uint16_t WrappedSelection = 60000;
// Cursor and scroll positions are bytes; past 199 they count as wrapped.
constexpr uint8_t WrappedPosition = 200;

// The array follows the values of SelectorBox, so a focus value picks its own rectangle. A value
// above 2 falls back to the name field instead of reading past the array.
const BoxRect& BoxOf(uint8_t box) {
  static constexpr BoxRect Boxes[3] = {NameField, FileList, DirList};
  return Boxes[box < 3 ? box : 0];
}

void DrawBox(const BoxRect& r) {
  VgaFillBox(r.x, r.y, r.w, r.h, BackColour);
  VgaRectangle(r.x, r.y, r.w, r.h, TextColour);
}

// The nearest integer to numerator / denominator, a half going to the even neighbour.
int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
  int64_t quotient = numerator / denominator;
  int64_t twiceRemainder = 2 * (numerator % denominator);
  // 5 / 2 leaves quotient 2 with an exact half, and 2 is even, so it stays 2; 7 / 2 leaves 3,
  // which is odd, and becomes 4. This works only for a numerator of 0 or more and a positive
  // denominator.
  if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

// The selection is settled first and the top then follows it, so the selected row ends up on the
// page. Callers may leave a selection one step or a page outside the list.
void KeepListInRange(uint16_t& selection, uint16_t& top, uint16_t count, int rows) {
  if (selection > WrappedSelection) selection = 0;
  if (count == 0) {
    selection = 0;
    top = 0;
    return;
  }
  if (selection >= count) selection = static_cast<uint16_t>(count - 1);
  if (selection < top) top = selection;
  // With 14 rows, top 0 and selection 14, the top becomes 1 and the selection sits on the last
  // row.
  if (selection >= top + rows) top = static_cast<uint16_t>(selection - rows + 1);
}

void KeepCursorInRange(SelectorState& s) {
  if (s.CursorPos == 0 || s.CursorPos >= WrappedPosition) s.CursorPos = 1;
  if (s.CursorPos < s.ScrollPos) s.ScrollPos = s.CursorPos;
  if (s.CursorPos > s.NameText.size() + 1) s.CursorPos = static_cast<uint8_t>(s.NameText.size() + 1);
  // The cursor may stand in the last of the 15 columns but not beyond: cursor 20 with scroll 1
  // gives scroll 6, which puts it 14 columns from the left.
  if (s.CursorPos >= s.ScrollPos + NameColumns - 1)
    s.ScrollPos = static_cast<uint8_t>(s.CursorPos - (NameColumns - 1));
  if (s.ScrollPos == 0 || s.ScrollPos >= WrappedPosition) s.ScrollPos = 1;
}

struct ListView {
  const BoxRect& box;
  int rows;
  uint16_t count;
  uint16_t top;
  uint16_t selection;
  // These three refer to fields of SelectorState, so what the painting stores here lasts until the
  // next redraw although PaintList takes its view by value.
  uint16_t& topDrawn;
  uint8_t& thumbTop;
  uint8_t& thumbBottom;
  uint16_t handle;
};

void PaintListBackground(ListView& v) {
  // The cleared area includes the scroll bar's strip, so the old thumb goes too, even when the
  // list is empty and no new one is drawn.
  VgaFillBox(v.box.x + BoxInset, v.box.y + BoxInset, v.box.w - 2 * BoxInset, CharAdvance * v.rows - 2, BackColour);
  if (v.count == 0) return;
  ThumbExtent thumb = ComputeThumb(v.rows, v.count, v.top);
  v.thumbTop = thumb.top;
  v.thumbBottom = thumb.bottom;
  VgaFillBox(v.box.x + v.box.w - ThumbFromRight, v.box.y + BoxInset + thumb.top, ThumbWidth,
             thumb.bottom - thumb.top + 1, TextColour);
  v.topDrawn = v.top;
}

void PaintList(ListView v) {
  // While the top is unchanged, each record keeps its row and only colours can differ. The drawn
  // tops start at 1 and the tops at 0, so a first paint at top 0 fills the background.
  if (v.top != v.topDrawn) PaintListBackground(v);
  SeekFile(v.handle, int32_t{v.top} * ListRecordBytes);
  // At least one row is read, so an empty list paints one row of blanks.
  for (uint32_t i = v.top;; ++i) {
    std::string record = ReadNextListRecord(v.handle);
    int y = v.box.y + BoxInset + CharAdvance * static_cast<int>(i - v.top);
    VgaDrawText(record, v.box.x + BoxInset, y, i == v.selection ? SelectedColour : TextColour);
    if (i + 1 >= uint32_t{v.top} + v.rows || i + 1 >= v.count) break;
  }
}

void PaintName(const SelectorState& s) {
  // The area is 9 pixels high and the cursor line lies 8 below its top, so the old cursor is wiped
  // along with the text.
  VgaFillBox(NameText.x, NameText.y, NameText.w, NameText.h, BackColour);
  const int cursorX = NameText.x + CharAdvance * (s.CursorPos - s.ScrollPos);
  VgaHLineFast(cursorX, cursorX + CursorLength, NameText.y + CursorDrop, TextColour);
  std::string visible;
  // A scroll position of 0 or well past the text would make substr throw; here it shows an empty
  // name.
  if (s.ScrollPos >= 1 && s.ScrollPos <= s.NameText.size())
    visible = s.NameText.substr(s.ScrollPos - 1, NameColumns);
  VgaDrawText(visible, NameText.x, NameText.y, TextColour);
}

void PaintPath(const SelectorState& s) {
  VgaFillBox(PathText.x, PathText.y, PathText.w, PathText.h, BackColour);
  const std::string& path = s.Lists.CurrentPath;
  VgaDrawText(path.size() > PathColumns ? path.substr(path.size() - PathColumns) : path, PathText.x, PathText.y,
              TextColour);
}

}  // namespace

ThumbExtent ComputeThumb(int rows, uint16_t count, uint16_t top) {
  if (count == 0) return {};
  const int64_t h = CharAdvance * rows;
  const int64_t n = count;
  // k = H / N, times (N - R) / N when the list is longer than a page; kept as a fraction so
  // that halves are recognised exactly.
  int64_t topNumerator = top * h;
  int64_t topDenominator = n;
  // With 14 rows, 28 records and top 14, the height is 126 and the fraction 24696 / 784, exactly
  // 31.5, so the thumb starts at 32.
  if (n > rows) {
    topNumerator *= n - rows;
    topDenominator *= n;
  }
  int64_t thumbTop = RoundHalfEven(topNumerator, topDenominator);
  int64_t thumbBottom = RoundHalfEven((top + rows) * h, n);
  // The painted inside is h - 2 pixels high, so h - 3 is its last row: 123 for 14 rows.
  const int64_t limit = h - 3;
  return {static_cast<uint8_t>(thumbTop < limit ? thumbTop : limit),
          static_cast<uint8_t>(thumbBottom < limit ? thumbBottom : limit)};
}

void KeepInRange(SelectorState& s) {
  KeepListInRange(s.FileSel, s.FileTop, s.Lists.FileCount, FileRows);
  KeepListInRange(s.DirSel, s.DirTop, s.Lists.DirCount, DirRows);
  KeepCursorInRange(s);
}

void DrawSelectorFrame() {
  MouseHide();
  for (const BoxRect& r : {NameField, FileList, DirList, OkButton, CancelButton, PathLabel}) DrawBox(r);
  VgaDrawText(Text(TextId::SelectorOk), OkCaption.x, OkCaption.y, TextColour);
  VgaDrawText(Text(TextId::SelectorCancel), CancelCaption.x, CancelCaption.y, TextColour);
  MouseShow();
}

void RedrawSelector(SelectorState& s, bool name, bool files, bool dirs, bool full) {
  // The event code leaves positions out of range on purpose, so this must come before anything is
  // painted from them.
  KeepInRange(s);
  MouseHide();
  if (s.Focus != s.PrevFocus || full) {
    const BoxRect& previous = BoxOf(s.PrevFocus);
    // The old frame is painted first; on a full redraw with unchanged focus both are the same box,
    // and the focus colour has to win.
    VgaRectangle(previous.x, previous.y, previous.w, previous.h, TextColour);
    const BoxRect& focused = BoxOf(s.Focus);
    VgaRectangle(focused.x, focused.y, focused.w, focused.h, FocusColour);
  }
  if (full) PaintPath(s);
  if (name) PaintName(s);
  if (files) {
    PaintList({FileList, FileRows, s.Lists.FileCount, s.FileTop, s.FileSel, s.FileTopDrawn, s.FileThumbTop,
               s.FileThumbBottom, s.Lists.handles[FileListSorted]});
  }
  if (dirs) {
    PaintList({DirList, DirRows, s.Lists.DirCount, s.DirTop, s.DirSel, s.DirTopDrawn, s.DirThumbTop,
               s.DirThumbBottom, s.Lists.handles[DirListSorted]});
  }
  MouseShow();
}
