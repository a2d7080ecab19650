// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window backend's video: the window, its renderer, and the screen presented in it,
// scaled to fit (square pixels for the true-colour screens, 4:3 for the 320 x 200 screen).
#include <SDL.h>

#include <cstdint>

#include "platform/host/present_pacing.h"

namespace SdlVideo {

bool HasDisplay();
bool OpenTrueColor(int width, int height);
void OpenVga();
void CloseToText();
// Closes the window and SDL with it: the last call of the backend.
void Quit();

// True when the window shows something else than the screen does now (a change, the driver's
// pointer moved, the window exposed or resized).
bool NeedsPresent();
void Present(PresentCause cause);
// SDL ticks (ms) of the last present; a retrace wait that had nothing to show counts as one.
uint64_t LastPresentMs();
void CountAsPresented(uint64_t nowMs);
// Whether the program paces itself on retrace waits (present_pacing.h), and a wait's end.
bool PacedByRetraceWaits(uint64_t nowMs);
void NoteRetraceWaited(uint64_t nowMs);

// Close button, exposure, resizing: what the window's own events change.
void HandleWindowEvent(const SDL_WindowEvent& event);
void ToggleFullScreen();
// The screen pixel under a point of the window; false (and x, y untouched) without a screen.
bool PixelAtWindowPoint(int windowX, int windowY, int& x, int& y);
// Moves the host's pointer to the centre of this screen pixel, while the window has the focus.
void MovePointerToPixel(int x, int y);

}  // namespace SdlVideo
