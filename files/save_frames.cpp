// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/save_frames.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "lang/texts.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/staged_files.h"
#include "platform/screen/graphics_kit.h"
#include "platform/screen/vga_screen.h"
#include "ui/widgets.h"

namespace {

constexpr int PanelWidth = 440;
constexpr int MessageX = 215;  // left of the screen's middle

// Moves one stored row through the screen and back into rowBuffer as blue, green, red bytes,
// so that the file is the same whatever pixel format the screen has.
void TakeRowFromScreen(int n, int row) {
  const int32_t fw = App.frameWidth;
  uint32_t offset = 0;
  if (StoreFrameRowOffset(App.frameBase, App.frameBytes, fw, n - 1, row + 1, offset))
    XmsRead(static_cast<uint32_t>(4 * fw), offset, App.rowBuffer.data());
  WriteScreenBlock(App.frameOffsetX, App.frameOffsetY + row, fw, 1, App.rowBuffer.data());
  for (int32_t x = 0; x < fw; ++x) {
    GetPixel(App.frameOffsetX + x, App.frameOffsetY + row, App.rowBuffer[3 * x],
             App.rowBuffer[3 * x + 1], App.rowBuffer[3 * x + 2]);
  }
}

// The whole file of frame n, its rows taken from the screen, so that it is written at once.
bool BuildFrameFile(int n, std::vector<uint8_t>& file) {
  const uint16_t fw = static_cast<uint16_t>(App.frameWidth), fh = static_cast<uint16_t>(App.frameHeight);
  if (!BmpNewFileBytes(fw, fh, file)) return false;
  for (int row = 0; row < fh; ++row) {
    TakeRowFromScreen(n, row);
    std::memcpy(file.data() + BmpFileRowOffset(fw, fh, row + 1), App.rowBuffer.data(), size_t{3} * fw);
  }
  return true;
}

std::string LastFailure;  // the name of the last frame of this run that was not saved

void ReportFailure(const std::string& name) {
  ShowStatus(Text(TextId::SaveFailed) + name);
  ErrorBeep();
  LastFailure = name;
}

void SaveFrame(int n) {
  const int W = App.screenWidth, H = App.screenHeight;
  const int fw = App.frameWidth, fh = App.frameHeight;
  DrawButton(fw >= 180 ? Text(TextId::SavingFrameCaption) : std::string(), (W - fw - 10) / 2, (H - fh - 4) / 2, fw + 10,
             fh + 4);
  const std::string name = FrameFileName(App.startDir, App.frameBaseName, n);
  if (!FrameNameFits(App.frameBaseName, n)) {
    ReportFailure(name);
    return;
  }
  // Until it is committed the file has no name a viewer could find, and the frame saved earlier
  // under this name stays: an interrupted or failed save leaves nothing half written.
  uint16_t handle = 0;
  if (!CreateFileWhole(handle, name) || FileError != DosError::None) {
    ReportFailure(name);
    return;
  }
  ShowStatus(Text(TextId::SavingFrame) + name);
  // Static: every frame of a save has the same size, so the buffer is sized once.
  static std::vector<uint8_t> file;
  bool whole = BuildFrameFile(n, file);
  if (whole) {
    WriteWholeBlock(handle, static_cast<uint32_t>(file.size()), file.data());
    whole = FileError == DosError::None;
  }
  if (!whole) AbandonFile(handle);
  if (!whole || !CommitFile(handle)) ReportFailure(name);
}

}  // namespace

void SaveFrames(uint8_t first, uint8_t last) {
  const int W = App.screenWidth, H = App.screenHeight;
  DrawButton("", W / 2 - 220, H / 2 - 60, PanelWidth, 120);
  DrawText(SaveFramesMessage(first, last, App.startDir, W, W / 2 - MessageX), W / 2 - MessageX, H / 2 - 50);
  DrawText(Text(TextId::OverwriteWarning), W / 2 - MessageX, H / 2 - 30);
  App.frameBaseName = AskText(Text(TextId::AskFrameName), W / 2 - 170, H / 2, 340, 50, 6,
                              App.frameBaseName);
  LastFailure.clear();
  if (!App.frameBaseName.empty() && first <= last) {
    // One sync of the disk for the whole save, at its end, rather than two for every frame.
    BeginStagedRun();
    for (int n = first; n <= last; ++n) {
      App.frameCounter = static_cast<uint8_t>(n);
      SaveFrame(n);
    }
    if (!EndStagedRun()) ReportFailure(FrameFileName(App.startDir, App.frameBaseName, last));
  }
  // The rebuild would wipe the last failure at once: the work screen keeps it on its status
  // line until the pointer shows something else there.
  if (!LastFailure.empty()) App.heldStatus = Text(TextId::SaveFailed) + LastFailure;
  App.redrawRequested = true;
}

void SaveAllFramesCommand() { SaveFrames(1, App.frameCount); }

void SaveSomeFramesCommand() {
  const int W = App.screenWidth, H = App.screenHeight;
  const int n = App.frameCount;
  DrawButton(" ", W / 2 - 180, H / 2 - 50, 360, 100);
  DrawText(Text(TextId::SaveSomeTitle), W / 2 - 88, H / 2 - 45);
  int first = 0, last = 0;
  do {
    first = AskNumber(Text(TextId::AskFirstFrame) + IntToStr(n) + "]", W / 2 - 170, H / 2 - 10, 340, 50, 0);
  } while (first < 0 || first > n);
  do {
    last = AskNumber(Text(TextId::AskLastFrame) + IntToStr(n) + "]", W / 2 - 170, H / 2 - 10, 340, 50, 0);
  } while (last < 0 || last > n);
  if (first > 0 && first <= last) SaveFrames(static_cast<uint8_t>(first), static_cast<uint8_t>(last));
  App.redrawRequested = true;
}

std::string FrameFileName(const std::string& startDir, const std::string& baseName, int frame) {
  return startDir + "\\" + baseName + (frame < 10 ? "0" : "") + IntToStr(frame) + ".bmp";
}

bool FrameNameFits(const std::string& baseName, int frame) {
  constexpr size_t DosNameChars = 8;
  const size_t digits = frame < 10 ? 2 : IntToStr(frame).size();
  return baseName.find('.') == std::string::npos && baseName.size() + digits <= DosNameChars;
}

std::string SavePathMessage(const std::string& prefix, const std::string& folder, size_t maxChars) {
  const std::string& suffix = Text(TextId::SaveFramesAfter);
  static const std::string ellipsis = "...";
  const size_t fixed = prefix.size() + suffix.size();
  const size_t room = maxChars > fixed ? maxChars - fixed : 0;
  if (folder.size() <= room) return prefix + folder + suffix;
  const size_t tail = room > ellipsis.size() ? room - ellipsis.size() : 0;
  return prefix + ellipsis.substr(0, room) + folder.substr(folder.size() - tail) + suffix;
}

std::string SaveFramesMessage(int first, int last, const std::string& folder, int screenWidth, int x) {
  constexpr int CharWidth = 8;
  const int room = (screenWidth - x - CharWidth) / CharWidth;
  const size_t maxChars = room > 0 ? static_cast<size_t>(room) : 0;
  if (first == last) return SavePathMessage(Text(TextId::SaveOneFrameIn), folder, maxChars);
  return SavePathMessage(Text(TextId::SaveFramesBefore) + IntToStr(static_cast<int16_t>(last - first + 1)) +
                             Text(TextId::SaveFramesIn),
                         folder, maxChars);
}
