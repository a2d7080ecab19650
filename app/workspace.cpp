// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/workspace.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/toolbar.h"
#include "files/frame_store.h"
#include "lang/texts.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/mouse.h"
#include "platform/screen/text_screen.h"
#include "platform/end_program.h"
#include "ui/widgets.h"

namespace {

constexpr uint8_t FaceGrey = 191;

// The title stands in the toolbar between the buttons and the help button.
constexpr ScreenPoint TitlePlace{435, 7};
constexpr int TitleLength = 16;  // characters; a longer title is cut
constexpr int TitleAdvance = 10;  // pixels from one character to the next
// The light work area under the toolbar is this much less high than the screen.
constexpr int WorkAreaShortfall = 40;

// A fatal end while setting the screen: the extended memory is already reserved.
[[noreturn]] void EndWithoutScreen(const std::string& message) {
  SetTextMode();
  WriteLine(message);
  XmsRelease();
  EndProgram(0);
}

void SetScreenModeIfNeeded() {
  if (!App.videoModeNeeded) return;
  if (!DetectVesa()) EndWithoutScreen(Text(TextId::NoVesa));
  uint8_t bytesPerPixel = 0;
  uint8_t status = 0;
  SetTrueColorMode(App.screenWidth, App.screenHeight, bytesPerPixel, status);
  if (status != 0) EndWithoutScreen(Text(TextId::NoVesaMode));
  App.videoModeNeeded = false;
}

void SetUpMouse() {
  MouseSetWindow(0, 0, static_cast<uint16_t>((App.screenWidth - 1) * 8),
                 static_cast<uint16_t>((App.screenHeight - 1) * 8));
  MouseSetPosition(1280, 800);
}

// Pixels off the screen are kept from arising here rather than left to the surface, whose
// guard column and row are not part of the work screen.
void PutScreenPixel(int x, int y, uint8_t blue, uint8_t green, uint8_t red) {
  if (x < 0 || y < 0 || x >= App.screenWidth || y >= App.screenHeight) return;
  PutPixel(x, y, blue, green, red);
}

void DrawFrameOfToolbarAndStatus() {
  const int w = App.screenWidth;
  const int h = App.screenHeight;
  const int t = App.toolbarHeight;
  FillBox(0, t, w, h - WorkAreaShortfall, 255, 255, 240);
  FillBox(0, 0, w, t, FaceGrey, FaceGrey, FaceGrey);
  DrawTitle(TitlePlace.x, TitlePlace.y);
  HLine(0, t, w, 0, 0, 0);
  DrawToolbarButtons();
  App.statusLength = 0;
  FillBox(0, h - StatusLayout::BarHeight, w, StatusLayout::BarHeight, FaceGrey, FaceGrey, FaceGrey);
  HLine(0, h - StatusLayout::BarHeight, w, 0, 0, 0);
}

// Draws one image of the pair from the frame store, its rows one at a time through the
// row buffer. A slot's rows beyond the pair's height would belong to the other image.
void DrawImage(int slot, uint32_t storeOffset, int left) {
  const int width = std::clamp(App.imageWidth, 0, static_cast<int>(App.rowBuffer.size() / 3));
  const int rows = std::min<int>(App.images[slot].bmp.Height, App.imageHeight);
  const uint32_t rowBytes = static_cast<uint32_t>(width) * 3;
  for (int y = 0; y < rows; ++y) {
    uint32_t offset = storeOffset + static_cast<uint32_t>(y) * static_cast<uint32_t>(App.imageWidth) * 3;
    if (!XmsRead(rowBytes, offset, App.rowBuffer.data())) return;
    const int screenY = App.toolbarHeight + 1 + y;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &App.rowBuffer[static_cast<size_t>(x) * 3];
      PutScreenPixel(left + x, screenY, p[0], p[1], p[2]);
    }
  }
}

void DrawImages() {
  if (!App.images[1].fileName.empty()) DrawImage(1, 0, 0);
  if (!App.images[2].fileName.empty()) {
    uint32_t endImage = static_cast<uint32_t>(App.imageWidth) * static_cast<uint32_t>(App.imageHeight) * 3;
    DrawImage(2, endImage, App.screenWidth / 2);
  }
}

// The four corners of the 3 x 3 square around the point's screen pixel.
void DrawMarker(int x, int y) {
  PutScreenPixel(x - 1, y, 0, 0, 255);
  PutScreenPixel(x - 1, y + 2, 0, 0, 255);
  PutScreenPixel(x + 1, y, 0, 0, 255);
  PutScreenPixel(x + 1, y + 2, 0, 0, 255);
}

void DrawMarkers() {
  const int t = App.toolbarHeight;
  const int half = App.screenWidth / 2;
  const int count = std::min<int>(App.pointCount, MaxPoints);
  for (int i = 1; i <= count; ++i) {
    const ControlPoint& p = App.points[i];
    DrawMarker(p.startX, t + p.startY);
    DrawMarker(half + p.endX, t + p.endY);
  }
}

}  // namespace

void BuildWorkspace() {
  MouseReset();
  MouseSetRatio(1, 1);
  App.redrawRequested = false;
  SetScreenModeIfNeeded();
  SetUpMouse();
  DrawFrameOfToolbarAndStatus();
  DrawImages();
  DrawMarkers();
}

void DrawTitle(int x, int y) {
  static constexpr int HaloOffsets[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  const std::string& title = App.titleText;
  const int length = std::min<int>(static_cast<int>(title.size()), TitleLength);
  for (const auto& offset : HaloOffsets) {
    for (int k = 0; k < length; ++k) {
      DrawChar(x + TitleAdvance * k + offset[0], y + offset[1], static_cast<uint8_t>(title[k]), 0, 196, 128, 128);
    }
  }
  for (int k = 0; k < length; ++k) DrawChar(x + TitleAdvance * k, y, static_cast<uint8_t>(title[k]), 0, 128, 0, 0);
}
