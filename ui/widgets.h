// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog widgets: text, buttons, the status line, the exclusive-or arrow pointer, the two
// modal input dialogs, and the beep with which every command refuses an input. All texts are
// code page 437.
#include <cstdint>
#include <string>

#include "ui/key_or_press.h"

// A point and a box on the screen, in pixels. The dialogs name their geometry with them, as
// offsets from their own corner or from the screen's centre.
struct ScreenPoint {
  int x = 0;
  int y = 0;
};
struct ScreenBox {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  // Strictly inside: a click on a button's outline does not count.
  constexpr bool HoldsStrictly(int px, int py) const { return x < px && px < x + w && y < py && py < y + h; }
};
// Offsets from the centre of the screen made screen pixels: what stands in the middle of the
// screen stays there at either size.
ScreenPoint FromCentre(ScreenPoint offset);
ScreenBox FromCentre(ScreenBox offset);

// The status line at the bottom of the work screen, measured from the screen's bottom edge.
namespace StatusLayout {
constexpr int BarHeight = 20;   // the bar's top row is a black line
constexpr int WipeHeight = 19;  // a new text wipes the old one below that line
constexpr int WipeMargin = 15;  // pixels wiped beyond the old text's characters
constexpr int TextLeft = 5;     // DrawText's first character starts 8 pixels right of this
constexpr int TextRise = 18;    // the characters' top, above the bottom edge
}  // namespace StatusLayout

// Two short tones: the answer to an input that a command or a dialog does not take.
void ErrorBeep();

void DrawText(const std::string& text, int x, int y);
void DrawButton(const std::string& caption, int x, int y, int w, int h);
void ShowStatus(const std::string& text);
// Shows the arrow and lets it follow the mouse until a key waits (Key; it stays in the buffer)
// or the left button is down (Press). The arrow stays on screen for the caller to hide.
KeyOrPress TrackPointerUntilKeyOrPress();
// One mouse reading into App.pointerX/pointerY (driver units / 8) and the buttons.
void ReadMouse();
void ShowPointer();
void TrackPointer();
void HidePointer();
// Draws the arrow again at the position of the last reading, without reading the mouse:
// for redrawing under the pointer inside a polling loop, so that no reading goes unexamined.
void RedrawPointer();
int16_t AskNumber(const std::string& title, int x, int y, int w, int h, int16_t cancelValue);
std::string AskText(const std::string& title, int x, int y, int w, int h, int maxLength,
                    const std::string& initialText);
