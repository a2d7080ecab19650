// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host under the platform units: every call goes to the one backend HostInit chose (an
// SDL2 window, or the headless script runner). Only platform/ and the tests include this header.
#include "platform/host/host_backend.h"

// Chooses the backend once, for the whole run: the headless backend when the settings name a
// script (QVELOR_SCRIPT), else the window the program offered, else none (text only).
void HostInit();
// True when a true-colour screen can be shown at all (a display, or the headless backend).
bool HostHasDisplay();
// Shows the true-colour surface of Screen() (already sized by the kit); false when it cannot.
bool HostOpenTrueColor(int width, int height);
// Shows the 320 x 200 surface of Screen() through its palette.
void HostOpenVga();
// Back to the terminal: the window closes.
void HostCloseToText();
// Waits for the next presented frame.
void HostWaitRetrace();
void HostDelay(unsigned delayMs);
void HostTone(unsigned frequencyHz);
void HostNoTone();
// Releases the window and everything the host holds; called once before the process ends.
void HostShutdown();

// A mouse reading: a poll that also lets the script's next mouse line take effect.
HostPointer HostReadPointer();
// Moves the host's pointer to this pixel of the screen shown (the driver's set-position call).
void HostWarpPointer(int x, int y);
// A keyboard poll: a poll that also lets the script's next key line enter the buffer.
void HostPollKeyboard();
// The program has taken a key out of the buffer.
void HostKeyTaken();
