// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sdl_keys.h"

namespace {

// Turns SDL key presses into the character and scan code pairs of a PC BIOS. A press is looked up
// by its key symbol in one table, then, with Num Lock off, in a second for the keypad, and last as
// a Ctrl or Alt chord of a printable character. A false result leaves the press to SDL's text
// input. The scan code lookup goes by the key's physical place instead, and serves both the chords
// here and the window backend, which puts it on typed characters.
struct SpecialMap {
  SDL_Keycode sym;
  SpecialKey key;
};

constexpr SpecialMap Specials[] = {
    {SDLK_RETURN, SpecialKey::Enter},   {SDLK_ESCAPE, SpecialKey::Esc},     {SDLK_TAB, SpecialKey::Tab},
    {SDLK_BACKSPACE, SpecialKey::Backspace}, {SDLK_UP, SpecialKey::Up},    {SDLK_DOWN, SpecialKey::Down},
    {SDLK_LEFT, SpecialKey::Left},      {SDLK_RIGHT, SpecialKey::Right},    {SDLK_PAGEUP, SpecialKey::PgUp},
    {SDLK_PAGEDOWN, SpecialKey::PgDn},  {SDLK_HOME, SpecialKey::Home},      {SDLK_END, SpecialKey::End},
    {SDLK_INSERT, SpecialKey::Ins},     {SDLK_DELETE, SpecialKey::Del},     {SDLK_F1, SpecialKey::F1},
    {SDLK_F2, SpecialKey::F2},          {SDLK_F3, SpecialKey::F3},          {SDLK_F4, SpecialKey::F4},
    {SDLK_F5, SpecialKey::F5},          {SDLK_F6, SpecialKey::F6},          {SDLK_F7, SpecialKey::F7},
    {SDLK_F8, SpecialKey::F8},          {SDLK_F9, SpecialKey::F9},          {SDLK_F10, SpecialKey::F10},
    {SDLK_F11, SpecialKey::F11},        {SDLK_F12, SpecialKey::F12},        {SDLK_KP_ENTER, SpecialKey::KpEnter},
    {SDLK_KP_PLUS, SpecialKey::KpPlus}, {SDLK_KP_MINUS, SpecialKey::KpMinus}, {SDLK_KP_MULTIPLY, SpecialKey::KpStar},
    {SDLK_KP_DIVIDE, SpecialKey::KpSlash},
};

// The keypad's digit keys with Num Lock off.
constexpr SpecialMap KeypadOff[] = {
    {SDLK_KP_8, SpecialKey::KpUp},     {SDLK_KP_2, SpecialKey::KpDown}, {SDLK_KP_4, SpecialKey::KpLeft},
    {SDLK_KP_6, SpecialKey::KpRight},  {SDLK_KP_9, SpecialKey::KpPgUp}, {SDLK_KP_3, SpecialKey::KpPgDn},
    {SDLK_KP_7, SpecialKey::KpHome},   {SDLK_KP_1, SpecialKey::KpEnd},  {SDLK_KP_0, SpecialKey::KpIns},
    {SDLK_KP_PERIOD, SpecialKey::KpDel}, {SDLK_KP_5, SpecialKey::KpCenter},
};

unsigned Modifiers(Uint16 mod) {
  unsigned m = 0;
  if (mod & KMOD_SHIFT) m |= KeyShift;
  if (mod & KMOD_CTRL) m |= KeyCtrl;
  // The right Alt is AltGr on most layouts: it types characters, so it is no Alt chord.
  if (mod & KMOD_LALT) m |= KeyAlt;
  return m;
}

}  // namespace

uint8_t PcScanFromSdl(SDL_Scancode sc) {
  // SDL numbers the letters alphabetically while PC codes run along the keyboard rows, hence a
  // table: Q is entry 16 and gives 0x10.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    static constexpr uint8_t Letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return Letters[sc - SDL_SCANCODE_A];
  }
  // SDL puts 0 after 9, so the ten keys are one run: 1 gives 0x02 and 0 gives 0x0B.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
  switch (sc) {
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_SPACE: return 0x39;
    // Keypad digits keep codes apart from the number row's: keypad 7 gives 0x47, the upper 7 gives
    // 0x08.
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    default: return 0;
  }
}

bool BiosKeyFromSdlKey(const SDL_Keysym& keysym, BiosKey& key) {
  const unsigned mods = Modifiers(keysym.mod);
  // The first match decides, even when its result is false; the later steps are not tried.
  for (const SpecialMap& m : Specials)
    if (m.sym == keysym.sym) return BiosKeyForSpecial(m.key, mods, key);
  // With Num Lock on, these keys match nothing below either, as their SDL symbols lie far above
  // 127, so their digits arrive as text.
  if (!(keysym.mod & KMOD_NUM))
    for (const SpecialMap& m : KeypadOff)
      if (m.sym == keysym.sym) return BiosKeyForSpecial(m.key, mods, key);
  // Ctrl and Alt chords of character keys bring no text: they are coded here, by the key's place.
  if (mods & (KeyCtrl | KeyAlt)) {
    const SDL_Keycode sym = keysym.sym;
    if (sym >= 32 && sym < 127) {
      const uint8_t scan = PcScanFromSdl(keysym.scancode);
      if (!BiosKeyForCharWithModifiers(static_cast<uint8_t>(sym), mods & (KeyCtrl | KeyAlt), key)) return false;
      // The character follows the layout, the scan code the place: Ctrl+Z on a German keyboard is
      // coded from z but carries 0x15. With no known place, the code already in the key stays.
      if (scan != 0) key.scan = scan;
      return true;
    }
  }
  return false;
}

bool IsFullScreenToggle(const SDL_Keysym& keysym) {
  // Either Alt counts here, unlike in the chords, where the right one is ignored.
  const bool enter = keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER;
  return enter && (keysym.mod & KMOD_ALT) && !(keysym.mod & KMOD_CTRL);
}
