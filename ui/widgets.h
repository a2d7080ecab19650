// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog widgets: text, buttons, the status line, the exclusive-or arrow pointer and
// the two modal input dialogs. All texts are code page 437.
#include <cstdint>
#include <string>

#include "ui/key_or_press.h"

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
