// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SDL's keys as a PC BIOS gives them.
#include <SDL.h>

#include "platform/host/key_codes.h"

// A key press that the BIOS codes without its text (special keys, Ctrl and Alt chords):
// true with the key. False when the key's text input will bring the character instead.
bool BiosKeyFromSdlKey(const SDL_Keysym& keysym, BiosKey& key);
// The PC scan code of the key at this place on the keyboard, 0 when it has none.
uint8_t PcScanFromSdl(SDL_Scancode scancode);
// Alt+Enter switches the window to full screen and back; the program never sees it. Ctrl+Alt
// stays a chord of its own (AltGr on some hosts).
bool IsFullScreenToggle(const SDL_Keysym& keysym);
