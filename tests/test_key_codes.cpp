// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/bios_keys.h"
#include "platform/host/key_codes.h"
#include "platform/host/sdl_keys.h"

namespace {

// Compares three ways of arriving at a BIOS key (a key's written name, a typed code page 437
// character and an SDL key event) with the character and scan code pair expected for it. Each way
// has a case struct, an empty fixture that hands the case to one TEST_P body, and a table that
// supplies the rows. Plain tests beside them cover refused names, raw hex codes, a UTF-8 name and
// the full-screen shortcut. No state passes between cases, so a new key usually needs just a new
// row.
struct NamedCase {
  const char* name;
  uint8_t character;
  uint8_t scan;
};

// Both tables of names below run through this one fixture; their prefixes, AllKinds and
// TheProgramsNames, keep the resulting test names apart.
class KeyNames : public testing::TestWithParam<NamedCase> {};

// The name must be accepted before the codes are compared, so a refusal ends the case instead of
// comparing a key that was not filled in.
TEST_P(KeyNames, GiveTheBiosCodes) {
  const NamedCase& c = GetParam();
  BiosKey key;
  ASSERT_TRUE(BiosKeyFromName(c.name, key)) << c.name;
  EXPECT_EQ(key.character, c.character) << c.name;
  EXPECT_EQ(key.scan, c.scan) << c.name;
}

// The same scan code can stand for different keys, so the character matters too: Up is E0 48, kpUp
// is 00 48 and shift+kp8 is '8' 48. For kpEnter the E0 is in the scan code instead. Case is
// ignored in "enter" but not in a single letter, where "A" gives the same pair as "shift+a".
INSTANTIATE_TEST_SUITE_P(
    AllKinds, KeyNames,
    testing::Values(NamedCase{"Enter", 0x0D, 0x1C}, NamedCase{"enter", 0x0D, 0x1C}, NamedCase{"Esc", 0x1B, 0x01},
                    NamedCase{"Backspace", 0x08, 0x0E}, NamedCase{"Tab", 0x09, 0x0F},
                    NamedCase{"shift+Tab", 0x00, 0x0F}, NamedCase{"Space", ' ', 0x39},
                    NamedCase{"Up", 0xE0, 0x48}, NamedCase{"Down", 0xE0, 0x50}, NamedCase{"Left", 0xE0, 0x4B},
                    NamedCase{"Right", 0xE0, 0x4D}, NamedCase{"PgUp", 0xE0, 0x49}, NamedCase{"PgDn", 0xE0, 0x51},
                    NamedCase{"Home", 0xE0, 0x47}, NamedCase{"End", 0xE0, 0x4F}, NamedCase{"Ins", 0xE0, 0x52},
                    NamedCase{"Del", 0xE0, 0x53}, NamedCase{"ctrl+Home", 0xE0, 0x77},
                    NamedCase{"ctrl+End", 0xE0, 0x75}, NamedCase{"kpUp", 0x00, 0x48},
                    NamedCase{"kpDown", 0x00, 0x50}, NamedCase{"kpHome", 0x00, 0x47}, NamedCase{"kpDel", 0x00, 0x53},
                    NamedCase{"kp8", 0x00, 0x48}, NamedCase{"kp3", 0x00, 0x51}, NamedCase{"shift+kp8", '8', 0x48}, NamedCase{"kp+", '+', 0x4E}, NamedCase{"kpEnter", 0x0D, 0xE0},
                    NamedCase{"F1", 0x00, 0x3B}, NamedCase{"F10", 0x00, 0x44}, NamedCase{"F11", 0x00, 0x85},
                    NamedCase{"F12", 0x00, 0x86}, NamedCase{"shift+F1", 0x00, 0x54}, NamedCase{"+", '+', 0x0D},
                    NamedCase{"3", '3', 0x04}, NamedCase{"0", '0', 0x0B}, NamedCase{"a", 'a', 0x1E},
                    NamedCase{"A", 'A', 0x1E}, NamedCase{"shift+a", 'A', 0x1E}, NamedCase{"shift+1", '!', 0x02},
                    NamedCase{"ctrl+c", 0x03, 0x2E}, NamedCase{"alt+x", 0x00, 0x2D}, NamedCase{"alt+1", 0x00, 0x78}));

// The codes the program compares with are the ones the hosts put into the buffer.
INSTANTIATE_TEST_SUITE_P(
    TheProgramsNames, KeyNames,
    testing::Values(NamedCase{"Backspace", BiosChar::Backspace, BiosScan::Backspace},
                    NamedCase{"Tab", BiosChar::Tab, BiosScan::Tab}, NamedCase{"Enter", BiosChar::Enter, 0x1C},
                    NamedCase{"Esc", BiosChar::Esc, 0x01}, NamedCase{"Up", BiosChar::CursorBlock, BiosScan::Up},
                    NamedCase{"Down", BiosChar::CursorBlock, BiosScan::Down},
                    NamedCase{"Left", BiosChar::CursorBlock, BiosScan::Left},
                    NamedCase{"Right", BiosChar::CursorBlock, BiosScan::Right},
                    NamedCase{"PgUp", BiosChar::CursorBlock, BiosScan::PgUp},
                    NamedCase{"PgDn", BiosChar::CursorBlock, BiosScan::PgDn},
                    NamedCase{"Home", BiosChar::CursorBlock, BiosScan::Home},
                    NamedCase{"End", BiosChar::CursorBlock, BiosScan::End},
                    NamedCase{"Del", BiosChar::CursorBlock, BiosScan::Del},
                    NamedCase{"ctrl+Home", BiosChar::CursorBlock, BiosScan::CtrlHome},
                    NamedCase{"ctrl+End", BiosChar::CursorBlock, BiosScan::CtrlEnd}));

// Near misses of names accepted above: F12 is known but F13 is not, and "+" is a key but "ctrl++"
// has no code. "ctrl+" lacks its key, "raw:1" lacks its second number, and the 123 in "raw:123:4"
// does not fit a byte.
TEST(KeyNamesRefused, UnknownOrImpossibleKeys) {
  BiosKey key;
  for (const char* name : {"", "Foo", "F13", "ctrl+", "ctrl++", "super+a", "alt+kpUp", "ab", "raw:1", "raw:123:4"})
    EXPECT_FALSE(BiosKeyFromName(name, key)) << name;
}

// The character comes first and the scan code second, both in hex; this is the pair that "Up"
// gives.
TEST(KeyNamesRaw, GiveTheirHexCodes) {
  BiosKey key;
  ASSERT_TRUE(BiosKeyFromName("raw:E0:48", key));
  EXPECT_EQ(key, (BiosKey{0xE0, 0x48}));
}

// The character is both the input and part of the expected result, so a row needs only the scan
// code besides.
struct CharCase {
  uint8_t cp437;
  uint8_t scan;
};

class TypedCharacters : public testing::TestWithParam<CharCase> {};

// BiosKeyForChar has no way to refuse: a character without a key of its own, such as 0xB0 in the
// table, still comes back unchanged, with scan code 0.
TEST_P(TypedCharacters, KeepTheirCodeAndGetTheirKeysScan) {
  const BiosKey key = BiosKeyForChar(GetParam().cp437);
  EXPECT_EQ(key.character, GetParam().cp437);
  EXPECT_EQ(key.scan, GetParam().scan);
}

// The scan codes mix two layouts: z has its US place, 0x2C, while the umlauts and ß have their
// German ones. Both cases of a letter share a key, so ü and Ü are both 0x1A.
INSTANTIATE_TEST_SUITE_P(
    UsAndGerman, TypedCharacters,
    testing::Values(CharCase{'\\', 0x2B}, CharCase{'.', 0x34}, CharCase{'z', 0x2C}, CharCase{' ', 0x39},
                    CharCase{0x84, 0x28} /* ä */, CharCase{0x94, 0x27} /* ö */, CharCase{0x81, 0x1A} /* ü */,
                    CharCase{0xE1, 0x0C} /* ß */, CharCase{0x9A, 0x1A} /* Ü */, CharCase{0xB0, 0x00}));

// In UTF-8 this name is two bytes but one character, so it must be decoded before its length is
// judged; "ab", also two bytes, is refused.
TEST(KeyNamesUtf8, UmlautNameIsItsCodePage437Character) {
  BiosKey key;
  ASSERT_TRUE(BiosKeyFromName("ä", key));
  EXPECT_EQ(key, (BiosKey{0x84, 0x28}));
}

// In rows where coded is false the last two fields are mere filler and are not compared.
struct SdlCase {
  SDL_Keycode sym;
  SDL_Scancode scancode;
  Uint16 mod;
  bool coded;  // false: the character comes with the text input instead
  uint8_t character;
  uint8_t scan;
};

class SdlKeys : public testing::TestWithParam<SdlCase> {};

// The result is checked against coded in both directions, so a key wrongly coded here, which would
// then arrive a second time as text, fails as well.
TEST_P(SdlKeys, AreCodedAsTheBiosCodesThem) {
  const SdlCase& c = GetParam();
  SDL_Keysym keysym{};
  keysym.sym = c.sym;
  keysym.scancode = c.scancode;
  keysym.mod = c.mod;
  BiosKey key;
  ASSERT_EQ(BiosKeyFromSdlKey(keysym, key), c.coded);
  if (c.coded) {
    EXPECT_EQ(key, (BiosKey{c.character, c.scan}));
  }
}

// The modifiers decide who delivers the key: keypad 8 is coded without Num Lock and left to the
// text input with it, and left Alt codes a letter while right Alt does not. In the ctrl+z row the
// character follows the symbol (0x1A) and the scan code the position (0x15).
INSTANTIATE_TEST_SUITE_P(
    Keyboard, SdlKeys,
    testing::Values(SdlCase{SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true, 0x0D, 0x1C},
                    SdlCase{SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true, 0xE0, 0x48},
                    SdlCase{SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, true, 0xE0, 0x77},
                    SdlCase{SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, true, 0x00, 0x0F},
                    SdlCase{SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, true, 0x00, 0x48},
                    SdlCase{SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, false, 0, 0},
                    SdlCase{SDLK_a, SDL_SCANCODE_A, KMOD_NONE, false, 0, 0},
                    SdlCase{SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, true, 0x03, 0x2E},
                    // A German keyboard's z lies where a US keyboard has its y.
                    SdlCase{SDLK_z, SDL_SCANCODE_Y, KMOD_LCTRL, true, 0x1A, 0x15},
                    SdlCase{SDLK_x, SDL_SCANCODE_X, KMOD_LALT, true, 0x00, 0x2D},
                    SdlCase{SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, false, 0, 0}));

// There is no scancode here: it stays zero in the test, so the answer must come from the symbol
// and modifiers.
struct ToggleCase {
  SDL_Keycode sym;
  Uint16 mod;
  bool toggles;
};

// Either Alt with either Enter counts, and Shift may be held too, but Ctrl rules it out. The
// parameterised suite runs as Keyboard/SdlKeys, so this plain SdlKeys suite does not clash with
// it.
TEST(SdlKeys, OnlyAltEnterSwitchesToFullScreen) {
  const ToggleCase cases[] = {
      {SDLK_RETURN, KMOD_LALT, true},  {SDLK_RETURN, KMOD_RALT, true},
      {SDLK_KP_ENTER, KMOD_LALT, true}, {SDLK_RETURN, KMOD_LALT | KMOD_LSHIFT, true},
      {SDLK_RETURN, KMOD_NONE, false}, {SDLK_RETURN, KMOD_LCTRL, false},
      {SDLK_RETURN, KMOD_LCTRL | KMOD_LALT, false}, {SDLK_x, KMOD_LALT, false},
  };
  for (const ToggleCase& c : cases) {
    SDL_Keysym keysym{};
    keysym.sym = c.sym;
    keysym.mod = c.mod;
    EXPECT_EQ(IsFullScreenToggle(keysym), c.toggles) << c.sym << " " << c.mod;
  }
}

}  // namespace
