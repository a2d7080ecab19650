// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the help viewer's line count and page drawing. The first byte gives how
// many of the following bytes are scroll keys (0 to 7, each one of Up, Page Up, Down,
// Page Down); the rest of the input is the help file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/dos/dos_files.h"
#include "platform/screen/graphics_kit.h"
#include "platform/host/headless_test.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"
#include "ui/help_viewer.h"
#include "fuzz/scratch_folder.h"

namespace {

constexpr int Width = 640, Height = 480;
constexpr int TextX = 80, TextY = 128, TextW = 60 * 8, TextH = 15 * 16;
constexpr uint8_t ScrollKeys[] = {0x48, 0x49, 0x50, 0x51};

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  HostSettings s = Settings();
  s.driveFolders[3] = fuzz::ScratchFolder().string();
  OverrideSettings(s);
  DosFilesInit();
  HostStartHeadlessForTest("", fuzz::ScratchFolder().string());
  App = AppState{};
  App.screenWidth = Width;
  App.screenHeight = Height;
  uint8_t bytesPerPixel = 0, status = 0;
  SetTrueColorMode(Width, Height, bytesPerPixel, status);
  if (status != 0) __builtin_trap();
}

bool SameSpan(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t from, size_t count) {
  return std::memcmp(a.data() + from, b.data() + from, count * sizeof(uint32_t)) == 0;
}

// A page may change the text area and nothing else: not the panel, not the guard column.
// Compared span by span, since a comparison per pixel costs the fuzzer most of its time.
void CheckOnlyTheTextAreaChanged(const std::vector<uint32_t>& before) {
  const std::vector<uint32_t>& after = Screen().trueColor;
  if (after.size() != before.size()) __builtin_trap();
  constexpr size_t Stride = Width + 1;
  for (int y = 0; y <= Height; ++y) {
    const size_t row = static_cast<size_t>(y) * Stride;
    const bool textRow = y >= TextY && y < TextY + TextH;
    const bool same = textRow ? SameSpan(after, before, row, TextX) &&
                                    SameSpan(after, before, row + TextX + TextW, Stride - TextX - TextW)
                              : SameSpan(after, before, row, Stride);
    if (!same) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  if (size == 0) return 0;
  const size_t keyCount = std::min<size_t>(data[0] % 8, size - 1);
  const uint8_t* keys = data + 1;
  const uint8_t* text = keys + keyCount;
  const size_t textSize = size - 1 - keyCount;
  if (!fuzz::WriteScratchFile(fuzz::ScratchFolder() / "HELP.TXT", text, textSize)) return 0;

  HelpView view;
  if (!OpenFileReadOnly(view.handle, "D:\\HELP.TXT")) return 0;
  view.textX = TextX;
  view.textY = TextY;
  view.lines = CountHelpLines(view.handle);
  uint32_t carriageReturns = 0;
  for (size_t i = 0; i < textSize; ++i) carriageReturns += text[i] == 13;
  if (view.lines != carriageReturns) __builtin_trap();

  // A pattern that no drawing of the viewer makes, so that a stray pixel shows.
  std::vector<uint32_t>& surface = Screen().trueColor;
  static const std::vector<uint32_t> pattern = [] {
    std::vector<uint32_t> p(Screen().trueColor.size());
    for (size_t i = 0; i < p.size(); ++i) p[i] = 0x00123456u ^ static_cast<uint32_t>(i);
    return p;
  }();
  surface = pattern;
  const std::vector<uint32_t>& before = pattern;
  const uint32_t lastTop = view.lines > 15 ? view.lines - 15 : 0;
  for (size_t k = 0; k <= keyCount; ++k) {
    if (k > 0 && !ScrollHelp(ScrollKeys[keys[k - 1] % 4], view.lines, view.top)) __builtin_trap();
    if (view.top > lastTop) __builtin_trap();
    ShowHelpPage(view);
  }
  CheckOnlyTheTextAreaChanged(before);
  CloseFile(view.handle);
  return 0;
}
