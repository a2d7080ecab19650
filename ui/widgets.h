// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog widgets: text, buttons, the status line, the exclusive-or arrow pointer, the two
// modal input dialogs, and the beep with which every command refuses an input. All texts are
// code page 437.
#include <cstdint>
#include <string>

#include "ui/key_or_press.h"

// Two short tones: the answer to an input that a command or a dialog does not take.
void ErrorBeep();
void DrawText(const std::string& text, int x, int y);
void DrawButton(const std::string& caption, int x, int y, int w, int h);
void ShowStatus(const std::string& text);
// Keeps what the screen shows until a key, which it takes, or a click, followed until its
// release: for a message the next drawing would otherwise hide before it could be read.
void AwaitKeyOrClick();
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
