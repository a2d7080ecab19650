// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys as a PC BIOS gives them: the character code and the scan code of one key press.
// Pure translations, shared by the window backend (host keys) and the script (key names).
#include <cstdint>
#include <string_view>

struct BiosKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool operator==(const BiosKey&) const = default;
};

enum KeyModifier : unsigned { KeyShift = 1, KeyCtrl = 2, KeyAlt = 4 };

// The keys that have no character of their own, or a code that depends on where they are:
// the separate cursor block gives E0h, the keypad with Num Lock off gives 00h.
enum class SpecialKey {
  Enter, Esc, Tab, Backspace, Space,
  Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  KpUp, KpDown, KpLeft, KpRight, KpPgUp, KpPgDn, KpHome, KpEnd, KpIns, KpDel, KpCenter,
  KpEnter, KpPlus, KpMinus, KpStar, KpSlash,
};

// False when the BIOS gives nothing for that combination.
bool BiosKeyForSpecial(SpecialKey key, unsigned modifiers, BiosKey& out);
// A typed code page 437 character with the scan code of the key that types it: the US layout
// for ASCII, the German keyboard's places for the umlauts and sharp s, 0 for anything else.
BiosKey BiosKeyForChar(uint8_t cp437);
// A character key held with Shift, Ctrl or Alt (Shift+a is 'A'/1Eh, Ctrl+c is 03h/2Eh,
// Alt+x is 00h/2Dh); false when the BIOS gives nothing for it.
bool BiosKeyForCharWithModifiers(uint8_t cp437, unsigned modifiers, BiosKey& out);
// A script key name: a single character (UTF-8), a special key name (case does not matter)
// such as Enter, PgUp, F5, kpUp, kp+, raw:HH:HH (character and scan code in hex),
// each optionally after shift+, ctrl+, alt+.
bool BiosKeyFromName(std::string_view name, BiosKey& out);
