// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_viewer.h"

#include <algorithm>
#include <array>

#include "app/app_state.h"
#include "lang/texts.h"
#include "platform/input/bios_keys.h"
#include "platform/dos/dos_files.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/keyboard_sound.h"
#include "ui/widgets.h"

namespace {

constexpr uint32_t PageRows = 15;
constexpr int PageColumns = 60;
constexpr uint8_t CarriageReturn = 13;

// The panel stands in the middle of the screen; its parts are placed from its top-left corner,
// except the title, which is placed from the screen's centre.
namespace HelpLayout {
constexpr int PanelWidth = 496;
constexpr int PanelHeight = 272;
constexpr int TitleLeftOfCentre = 20;
constexpr int TitleTop = 1;
constexpr ScreenPoint RuleStart{2, 16};  // the black line under the title
constexpr int RuleLength = 492;
constexpr ScreenPoint TextOrigin{8, 24};
constexpr int CellWidth = 8;  // the font's character cell
constexpr int CellHeight = 16;
}  // namespace HelpLayout

// Reads the help file from its start in blocks. One host read per byte made the line count
// of a file of some megabytes take seconds, at every page near its end again. Only one block
// is held, never the text; the end of the file or a failed read ends every loop.
class HelpReader {
 public:
  explicit HelpReader(uint16_t handle) : handle_(handle) {
    SeekFile(handle_, 0);
    failed_ = FileError != 0;
  }

  bool Next(uint8_t& b) {
    if (used_ == filled_ && !Refill()) return false;
    b = block_[used_++];
    return true;
  }

 private:
  bool Refill() {
    if (failed_) return false;
    const int32_t position = FilePosition(handle_);
    const int32_t length = FileLength(handle_);
    if (FileError != 0 || position >= length) return false;
    const auto count = static_cast<uint16_t>(std::min<int32_t>(length - position, BlockBytes));
    ReadBlock(handle_, count, block_.data());
    const int32_t after = FilePosition(handle_);
    // A file cut short meanwhile reads fewer bytes than asked; only those count.
    if (FileError != 0 || after <= position || after - position > count) {
      failed_ = true;
      return false;
    }
    used_ = 0;
    filled_ = static_cast<uint16_t>(after - position);
    return true;
  }

  static constexpr int32_t BlockBytes = 4096;
  uint16_t handle_;
  bool failed_ = false;
  uint16_t used_ = 0;
  uint16_t filled_ = 0;
  std::array<uint8_t, BlockBytes> block_{};
};

void DrawPanel(int x0, int y0) {
  using namespace HelpLayout;
  DrawButton(" ", x0, y0, PanelWidth, PanelHeight);
  DrawText(Text(TextId::HelpTitle), App.screenWidth / 2 - TitleLeftOfCentre, y0 + TitleTop);
  HLine(x0 + RuleStart.x, y0 + RuleStart.y, RuleLength, 0, 0, 0);
}

// Tracks the arrow until a key or a left click; the right button plays no part.
// False when the viewer is to close. The arrow is off screen while a page is drawn, since the
// page would cut into its exclusive-or lines.
bool AwaitScroll(HelpView& view) {
  ShowPointer();
  bool key = false;
  while (!App.leftButton && !(key = KeyPressed())) TrackPointer();
  HidePointer();
  if (!key) return false;
  uint8_t scanCode = 0;
  ReadKey(scanCode);
  return ScrollHelp(scanCode, view.lines, view.top);
}

}  // namespace

uint32_t CountHelpLines(uint16_t handle) {
  uint32_t lines = 0;
  HelpReader reader(handle);
  for (uint8_t b = 0; reader.Next(b);)
    if (b == CarriageReturn) ++lines;
  return lines;
}

bool ScrollHelp(uint8_t scanCode, uint32_t lines, uint32_t& top) {
  const uint32_t lastPage = lines > PageRows ? lines - PageRows : 0;
  switch (scanCode) {
    case BiosScan::Up:
      if (top > 0) --top;
      return true;
    case BiosScan::PgUp:
      top = top >= 10 ? top - 10 : 0;
      return true;
    case BiosScan::Down:
      if (top + PageRows < lines) ++top;
      return true;
    case BiosScan::PgDn:
      top = std::min(top + 10, lastPage);
      return true;
    default:
      return false;
  }
}

void ShowHelpPage(const HelpView& view) {
  using HelpLayout::CellHeight, HelpLayout::CellWidth;
  FillBox(view.textX, view.textY, PageColumns * CellWidth, PageRows * CellHeight, 191, 191, 191);
  HelpReader reader(view.handle);
  uint8_t b = 0;
  for (uint32_t skipped = 0; skipped < view.top && reader.Next(b);)
    if (b == CarriageReturn) ++skipped;
  int column = 0;
  uint32_t row = 0;
  while (row < PageRows && reader.Next(b)) {
    if (b == CarriageReturn) {
      ++row;
      column = 0;
    } else if (b >= 32) {
      if (column < PageColumns)
        DrawChar(view.textX + CellWidth * column, view.textY + CellHeight * static_cast<int>(row), b, 0, 0, 0, 0);
      ++column;
    }
  }
}

void HelpCommand() {
  HelpView view;
  // Only read: help works from a program folder the user cannot write to.
  if (!OpenFileReadOnly(view.handle, App.helpFilePath)) {
    ErrorBeep();
    return;
  }
  const int x0 = (App.screenWidth - HelpLayout::PanelWidth) / 2;
  const int y0 = (App.screenHeight - HelpLayout::PanelHeight) / 2;
  DrawPanel(x0, y0);
  view.textX = x0 + HelpLayout::TextOrigin.x;
  view.textY = y0 + HelpLayout::TextOrigin.y;
  view.lines = CountHelpLines(view.handle);
  do {
    ShowHelpPage(view);
  } while (AwaitScroll(view));
  CloseFile(view.handle);
  App.redrawRequested = true;
  while (App.leftButton) ReadMouse();
}
