// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolbar_buttons.h"

#include <cstdint>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/icons.h"
#include "platform/screen/graphics_kit.h"

namespace {

struct ButtonLook {
  uint8_t light, face, dark;
  int shadowOffset;  // 0: no shadow
  int iconOffset;
  bool washedOut;
};

constexpr ButtonLook Looks[4] = {
    {255, 191, 100, 6, 5, false},  // normal
    {255, 191, 100, 7, 5, false},  // pointer over it
    {100, 128, 255, 0, 6, false},  // pressed
    {255, 191, 100, 0, 5, true},   // not available
};

void DrawBevel(int bx, const ButtonLook& look) {
  const uint8_t l = look.light, f = look.face, d = look.dark;
  FillBox(bx, 1, 25, 25, f, f, f);
  HLine(bx, 1, 25, l, l, l);
  HLine(bx + 1, 2, 24, l, l, l);
  VLine(bx, 1, 25, l, l, l);
  VLine(bx + 1, 1, 24, l, l, l);
  HLine(bx + 1, 26, 25, d, d, d);
  HLine(bx + 1, 25, 24, d, d, d);
  VLine(bx + 25, 2, 25, d, d, d);
  VLine(bx + 24, 3, 24, d, d, d);
}

enum class IconInk { Shadow, Colour, WashedOut };

void DrawIcon(int k, int bx, int a, IconInk ink) {
  for (int row = 0; row < IconEdge; ++row) {
    for (int column = 0; column < IconEdge; ++column) {
      uint8_t index = IconPixel(k, row, column);
      if (index == 0) continue;
      const int x = bx + a + column;
      const int y = a + row + 1;
      IconRgb c = IconColour(index);
      if (ink == IconInk::Shadow) {
        PutPixel(x, y, 128, 128, 128);
      } else if (ink == IconInk::Colour) {
        PutPixel(x, y, c.blue, c.green, c.red);
      } else {
        const auto g = static_cast<uint8_t>((c.red + c.green + c.blue + 765) / 6);
        PutPixel(x, y, g, g, g);
      }
    }
  }
}

}  // namespace

void DrawButtonState(int button, int state) {
  if (button < 1 || button > Command::Count || state < 0 || state > 3) return;
  const int bx = App.buttonX[button];
  const ButtonLook& look = Looks[state];
  DrawBevel(bx, look);
  if (look.shadowOffset > 0) DrawIcon(button, bx, look.shadowOffset, IconInk::Shadow);
  DrawIcon(button, bx, look.iconOffset, look.washedOut ? IconInk::WashedOut : IconInk::Colour);
}
