// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/image_pair.h"

#include <cmath>

#include "app/app_state.h"
#include "files/image_admission.h"
#include "lang/texts.h"
#include "platform/cp437.h"
#include "platform/input/keyboard_sound.h"
#include "platform/input/mouse.h"
#include "platform/screen/vga_screen.h"
#include "selector/file_selector.h"

namespace {

constexpr uint8_t TextColour = 12;

// Shows the same five lines whatever the reason, and returns only after a key press.
void ShowRefusal() {
  DrawSelectionBackdrop();
  const std::string lines[] = {
      Text(TextId::RefusalLine1), Text(TextId::RefusalLine2), Text(TextId::RefusalLine3),
      Text(TextId::RefusalLine4), Text(TextId::RefusalLine5),
  };
  int y = 10;
  for (const std::string& line : lines) {
    VgaDrawText(line, 10, y, TextColour);
    y += 10;
  }
  WaitForKey();
}

}  // namespace

void DrawSelectionBackdrop() {
  // Entries 32 to 63 run from (0, 0, 63) to (0, 62, 32) and the next loop mirrors them in 64 to
  // 95, so the rings repeat every 64 steps without a visible seam.
  for (int i = 0; i <= 31; ++i) VgaSetPalette(static_cast<uint8_t>(32 + i), 0, 2 * i, 63 - i);
  for (int i = 31; i >= 0; --i) VgaSetPalette(static_cast<uint8_t>(95 - i), 0, 2 * i, 63 - i);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Points with an equal product x * y share a colour: at (100, 100) the ring is 100, giving
      // entry 100 % 64 + 32 = 68. Entries stay within 32 to 95, clear of TextColour.
      const long ring = std::lround(std::sqrt(static_cast<double>(x * y)));
      VgaPutPixel(x, y, static_cast<uint8_t>(ring % 64 + 32));
    }
  }
}

// Cuts the name back to its last backslash, then drops that too: "C:\PICS\A.BMP" becomes "C:\PICS"
// and startDir "\PICS". A file in the root, or a name without a backslash, gives an empty
// startDir.
void TakeFolder(const std::string& chosenName) {
  std::string dir = chosenName;
  if (!dir.empty()) dir.pop_back();
  while (!dir.empty() && dir.back() != '\\' && dir.size() >= 2) dir.pop_back();
  if (!dir.empty()) dir.pop_back();
  const size_t firstBackslash = dir.find('\\');
  App.startDir = firstBackslash == std::string::npos ? std::string() : dir.substr(firstBackslash);
}

bool LoadImage(int n) {
  ImageSlot& slot = App.images[n];
  // Taken before BmpClose, so the copy may still be marked open.
  const ImageSlot previous = slot;
  BmpClose(slot.bmp);
  DrawSelectionBackdrop();
  VgaDrawText(Text(TextId::TitleImageName) + IntToStr(n), 50, 7, TextColour);
  MouseReset();
  MouseSetPosition(320, 100);
  MouseShow();
  slot.fileName = SelectFile(1, 0, App.startDir, App.imageExtension);
  MouseHide();
  if (slot.fileName.empty()) return false;
  TakeFolder(slot.fileName);
  if (OpenAndAdmitImage(n, slot.fileName) == ImageRefusal::None) {
    DrawSelectionBackdrop();
    VgaDrawText(Text(TextId::ReadingImage), 10, 10, TextColour);
    CopyImageIntoStore(n);
    return true;
  }
  if (n == 1) {
    // The earlier image comes back, its pixels still in the store, but its file stays closed.
    slot = previous;
    // The file was closed through the slot, not through this copy, so the copied flag must be
    // cleared by hand.
    slot.bmp.IsOpen = false;
  }
  ShowRefusal();
  return false;
}

void LoadImagePair() {
  // Left at the driver's defaults for the selection screen (LoadImage resets the mouse), so
  // that the pointer cannot leave the 320 x 200 screen.
  MouseSetRatio(10, 10);
  SetVideoMode(0x13);
  if (LoadImage(1)) {
    // Image 2 is judged against the size in slot 1, so image 1 must be admitted first.
    if (LoadImage(2)) {
      App.projectModified = true;
    } else {
      // Image 1 has already replaced the earlier pixels in the store, so a failure at image 2
      // empties both names rather than leave half a pair.
      App.images[1].fileName.clear();
      App.images[2].fileName.clear();
    }
  }
  // Set after a cancel or refusal as well, because the selection screen has already changed the
  // video mode.
  App.redrawRequested = true;
  App.videoModeNeeded = true;
  App.framesComputed = false;
}
