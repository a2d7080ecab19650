// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/key_codes.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/cp437.h"

namespace {

// One row per special key: plain, with Shift, with Ctrl, with Alt; 0000h is "nothing".
struct SpecialRow {
  // Compared without regard to case; the empty name marks the end for the search in
  // SpecialFromName.
  std::string_view name;
  uint16_t plain, shift, ctrl, alt;  // character in the high byte, scan code in the low byte
};

// A row's position is its SpecialKey value: SpecialFromName turns the index into the key and
// BiosKeyForSpecial turns it back. A new key therefore needs its row and its enumerator at the
// same place.
constexpr std::array<SpecialRow, 44> SpecialRows = {{
    {"Enter", 0x0D1C, 0x0D1C, 0x0A1C, 0x001C},
    {"Esc", 0x1B01, 0x1B01, 0x1B01, 0x0001},
    {"Tab", 0x090F, 0x000F, 0x0094, 0x00A5},
    {"Backspace", 0x080E, 0x080E, 0x7F0E, 0x000E},
    {"Space", 0x2039, 0x2039, 0x2039, 0x2039},
    {"Up", 0xE048, 0xE048, 0xE08D, 0x0098},
    {"Down", 0xE050, 0xE050, 0xE091, 0x00A0},
    {"Left", 0xE04B, 0xE04B, 0xE073, 0x009B},
    {"Right", 0xE04D, 0xE04D, 0xE074, 0x009D},
    {"PgUp", 0xE049, 0xE049, 0xE084, 0x0099},
    {"PgDn", 0xE051, 0xE051, 0xE076, 0x00A1},
    {"Home", 0xE047, 0xE047, 0xE077, 0x0097},
    {"End", 0xE04F, 0xE04F, 0xE075, 0x009F},
    {"Ins", 0xE052, 0xE052, 0xE092, 0x00A2},
    {"Del", 0xE053, 0xE053, 0xE093, 0x00A3},
    {"F1", 0x003B, 0x0054, 0x005E, 0x0068},
    {"F2", 0x003C, 0x0055, 0x005F, 0x0069},
    {"F3", 0x003D, 0x0056, 0x0060, 0x006A},
    {"F4", 0x003E, 0x0057, 0x0061, 0x006B},
    {"F5", 0x003F, 0x0058, 0x0062, 0x006C},
    {"F6", 0x0040, 0x0059, 0x0063, 0x006D},
    {"F7", 0x0041, 0x005A, 0x0064, 0x006E},
    {"F8", 0x0042, 0x005B, 0x0065, 0x006F},
    {"F9", 0x0043, 0x005C, 0x0066, 0x0070},
    {"F10", 0x0044, 0x005D, 0x0067, 0x0071},
    {"F11", 0x0085, 0x0087, 0x0089, 0x008B},
    {"F12", 0x0086, 0x0088, 0x008A, 0x008C},
    // Keypad with Num Lock off; Shift turns it back into the digit, as on a PC.
    {"kpUp", 0x0048, 0x3848, 0x008D, 0x0000},
    {"kpDown", 0x0050, 0x3250, 0x0091, 0x0000},
    {"kpLeft", 0x004B, 0x344B, 0x0073, 0x0000},
    {"kpRight", 0x004D, 0x364D, 0x0074, 0x0000},
    {"kpPgUp", 0x0049, 0x3949, 0x0084, 0x0000},
    {"kpPgDn", 0x0051, 0x3351, 0x0076, 0x0000},
    {"kpHome", 0x0047, 0x3747, 0x0077, 0x0000},
    {"kpEnd", 0x004F, 0x314F, 0x0075, 0x0000},
    {"kpIns", 0x0052, 0x3052, 0x0092, 0x0000},
    {"kpDel", 0x0053, 0x2E53, 0x0093, 0x0000},
    {"kpCenter", 0x004C, 0x354C, 0x008F, 0x0000},
    {"kpEnter", 0x0DE0, 0x0DE0, 0x0AE0, 0x00A6},
    {"kp+", 0x2B4E, 0x2B4E, 0x0090, 0x004E},
    {"kp-", 0x2D4A, 0x2D4A, 0x008E, 0x004A},
    {"kp*", 0x2A37, 0x2A37, 0x0096, 0x0037},
    {"kp/", 0x2FE0, 0x2FE0, 0x0095, 0x00A4},
    {"", 0, 0, 0, 0},
}};

// One row for every SpecialKey, in its order, and the empty name that ends the table.
static_assert(static_cast<size_t>(SpecialKey::KpSlash) + 2 == SpecialRows.size());
// Together with the size check this ties the last key to the last named row. Two rows swapped in
// the middle would still pass both, so their order has to be kept by hand.
static_assert(SpecialRows[static_cast<size_t>(SpecialKey::KpSlash)].name == "kp/");

// The keypad's keys by their digit: the machine runs with Num Lock off, as a PC starts.
constexpr std::array<std::string_view, 11> KeypadByDigit = {"kpIns",  "kpEnd",  "kpDown", "kpPgDn",
                                                            "kpLeft", "kpCenter", "kpRight", "kpHome",
                                                            "kpUp",   "kpPgUp", "kpDel"};

// Characters typed by the same key share a scan code, as '1' and '!' share 0x02, so the table is
// searched by character and not by scan code.
struct CharScan {
  char c;
  uint8_t scan;
};

// US layout: every printable ASCII character and the key that types it.
constexpr std::array<CharScan, 95> AsciiScans = {{
    {' ', 0x39}, {'!', 0x02}, {'"', 0x28}, {'#', 0x04}, {'$', 0x05}, {'%', 0x06}, {'&', 0x08},
    {'\'', 0x28}, {'(', 0x0A}, {')', 0x0B}, {'*', 0x09}, {'+', 0x0D}, {',', 0x33}, {'-', 0x0C},
    {'.', 0x34}, {'/', 0x35}, {'0', 0x0B}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05},
    {'5', 0x06}, {'6', 0x07}, {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {':', 0x27}, {';', 0x27},
    {'<', 0x33}, {'=', 0x0D}, {'>', 0x34}, {'?', 0x35}, {'@', 0x03}, {'A', 0x1E}, {'B', 0x30},
    {'C', 0x2E}, {'D', 0x20}, {'E', 0x12}, {'F', 0x21}, {'G', 0x22}, {'H', 0x23}, {'I', 0x17},
    {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {'M', 0x32}, {'N', 0x31}, {'O', 0x18}, {'P', 0x19},
    {'Q', 0x10}, {'R', 0x13}, {'S', 0x1F}, {'T', 0x14}, {'U', 0x16}, {'V', 0x2F}, {'W', 0x11},
    {'X', 0x2D}, {'Y', 0x15}, {'Z', 0x2C}, {'[', 0x1A}, {'\\', 0x2B}, {']', 0x1B}, {'^', 0x07},
    {'_', 0x0C}, {'`', 0x29}, {'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20}, {'e', 0x12},
    {'f', 0x21}, {'g', 0x22}, {'h', 0x23}, {'i', 0x17}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26},
    {'m', 0x32}, {'n', 0x31}, {'o', 0x18}, {'p', 0x19}, {'q', 0x10}, {'r', 0x13}, {'s', 0x1F},
    {'t', 0x14}, {'u', 0x16}, {'v', 0x2F}, {'w', 0x11}, {'x', 0x2D}, {'y', 0x15}, {'z', 0x2C},
    {'{', 0x1A}, {'|', 0x2B}, {'}', 0x1B}, {'~', 0x29},
}};

// Shift on the US layout: the character each unshifted key gives with Shift held.
constexpr std::string_view UnshiftedKeys = "1234567890-=[];'`\\,./";
// Paired with UnshiftedKeys by position, so both strings must keep the same length and order: '='
// at index 11 gives '+'. Letters are absent because toupper handles them.
constexpr std::string_view ShiftedKeys = "!@#$%^&*()_+{}:\"~|<>?";

// The character sits in the high byte, the reverse of what BIOS interrupt 16h returns in AX:
// 0x0D1C gives character 0x0D and scan code 0x1C.
BiosKey FromWord(uint16_t word) {
  return BiosKey{static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
}

// Names may hold UTF-8 bytes, which can be negative as plain char; tolower is undefined for such
// values, hence the casts.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Rewrites the name in two steps, aliases first and keypad digits second, then searches the table.
// The key is written only when a row matches.
bool SpecialFromName(std::string_view name, SpecialKey& key) {
  struct Alias {
    std::string_view alias, name;
  };
  static constexpr Alias Aliases[] = {{"Return", "Enter"},   {"Escape", "Esc"},  {"PageUp", "PgUp"},
                                      {"PageDown", "PgDn"},  {"Delete", "Del"},  {"Insert", "Ins"},
                                      {"kpPlus", "kp+"},  {"kpMinus", "kp-"}};
  for (const Alias& a : Aliases)
    if (EqualNoCase(name, a.alias)) name = a.name;
  // "kp5" becomes "kpCenter" and "kp." becomes "kpDel" from the eleventh entry; "kp+" has the same
  // length but passes through unchanged to the table search.
  if (name.size() == 3 && EqualNoCase(name.substr(0, 2), "kp")) {
    if (name[2] >= '0' && name[2] <= '9') name = KeypadByDigit[name[2] - '0'];
    else if (name[2] == '.') name = KeypadByDigit[10];
  }
  for (size_t i = 0; !SpecialRows[i].name.empty(); ++i) {
    if (EqualNoCase(name, SpecialRows[i].name)) {
      key = static_cast<SpecialKey>(i);
      return true;
    }
  }
  return false;
}

// Reads one or two hex digits, so "1C" gives 1 * 16 + 12 = 28. The value is written only once the
// whole text has proved valid.
bool HexByte(std::string_view text, uint8_t& value) {
  // The limit of two digits keeps v at 0xFF or below, so the narrowing at the end loses nothing.
  if (text.empty() || text.size() > 2) return false;
  unsigned v = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  value = static_cast<uint8_t>(v);
  return true;
}

// Takes both codes literally: "raw:0D:1C" gives character 0x0D and scan code 0x1C. A further colon
// falls into the second half, where HexByte refuses it.
bool RawKey(std::string_view name, BiosKey& out) {
  if (name.size() < 5 || !EqualNoCase(name.substr(0, 4), "raw:")) return false;
  std::string_view rest = name.substr(4);
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  // The halves are read in order, so out.character may already have changed when the scan half
  // fails; out means nothing after a false result.
  return HexByte(rest.substr(0, colon), out.character) && HexByte(rest.substr(colon + 1), out.scan);
}

// The one code page 437 character that a UTF-8 name spells, if it is exactly one character.
bool SingleCharacter(std::string_view name, uint8_t& code) {
  if (name.empty()) return false;
  std::string converted;
  if (!Cp437Typed(name, converted) || converted.size() != 1) return false;
  code = static_cast<uint8_t>(converted[0]);
  return true;
}

}  // namespace

// Only one modifier counts, Alt before Ctrl before Shift, so Ctrl+Alt+F1 gives the Alt word
// 0x0068. On false, out is left as it was.
bool BiosKeyForSpecial(SpecialKey key, unsigned modifiers, BiosKey& out) {
  const size_t index = static_cast<size_t>(key);
  // The last row is the nameless end mark, so with 44 rows the highest usable index is 42.
  if (index >= SpecialRows.size() - 1) return false;
  const SpecialRow& row = SpecialRows[index];
  const uint16_t word = (modifiers & KeyAlt)     ? row.alt
                        : (modifiers & KeyCtrl)  ? row.ctrl
                        : (modifiers & KeyShift) ? row.shift
                                                 : row.plain;
  // Only the whole word being zero means no key. A zero character alone is normal, as in 0x003B
  // for F1.
  if (word == 0) return false;
  out = FromWord(word);
  return true;
}

// Looks up only the scan code and hands the character back unchanged. It cannot fail: a character
// with no known key gets scan code 0.
BiosKey BiosKeyForChar(uint8_t cp437) {
  for (const CharScan& cs : AsciiScans)
    if (static_cast<uint8_t>(cs.c) == cp437) return BiosKey{cp437, cs.scan};
  // The umlauts and ß take the scan codes of the keys where a German keyboard has them; ä thus
  // shares 0x28 with the US apostrophe key.
  switch (cp437) {
    case 0x84: case 0x8E: return BiosKey{cp437, 0x28};  // ä Ä
    case 0x94: case 0x99: return BiosKey{cp437, 0x27};  // ö Ö
    case 0x81: case 0x9A: return BiosKey{cp437, 0x1A};  // ü Ü
    case 0xE1: return BiosKey{cp437, 0x0C};             // ß
    // These four control codes give the same pairs as the plain Tab, Backspace, Enter and Esc rows
    // of SpecialRows.
    case 0x09: return BiosKey{0x09, 0x0F};
    case 0x08: return BiosKey{0x08, 0x0E};
    case 0x0D: return BiosKey{0x0D, 0x1C};
    case 0x1B: return BiosKey{0x1B, 0x01};
    default: return BiosKey{cp437, 0};
  }
}

// Applies one modifier, in the same order of precedence as BiosKeyForSpecial. Alt and Ctrl can
// fail, leaving out untouched; Shift and no modifier succeed for any character.
bool BiosKeyForCharWithModifiers(uint8_t cp437, unsigned modifiers, BiosKey& out) {
  const char c = static_cast<char>(cp437);
  // The test against 0x80 keeps out code page 437 letters, which isalpha might accept under some
  // locales.
  const bool letter = std::isalpha(static_cast<unsigned char>(c)) && cp437 < 0x80;
  const bool digit = c >= '0' && c <= '9';
  // Alt combinations carry character 0 and are told apart by scan code alone. The digits follow
  // the key row, with 0 after 9: '1' gives 0x78, '9' gives 0x80 and '0' gives 0x81.
  if (modifiers & KeyAlt) {
    if (letter) out = BiosKey{0, BiosKeyForChar(cp437).scan};
    else if (digit) out = BiosKey{0, static_cast<uint8_t>(c == '0' ? 0x81 : 0x78 + (c - '1'))};
    else if (c == '-') out = BiosKey{0, 0x82};
    else if (c == '=') out = BiosKey{0, 0x83};
    else return false;
    return true;
  }
  if (modifiers & KeyCtrl) {
    struct CtrlChar {
      char c;
      uint16_t word;
    };
    // Ctrl+2 is character 0 with scan code 3, a real key despite its zero character.
    static constexpr CtrlChar CtrlChars[] = {{'[', 0x1B1A}, {']', 0x1D1B}, {'\\', 0x1C2B},
                                             {'-', 0x1F0C}, {'6', 0x1E07}, {'2', 0x0003}};
    if (letter) {
      // The mask gives the same control code for either case: 'c' (0x63) and 'C' (0x43) both
      // become 0x03, with scan code 0x2E.
      out = BiosKey{static_cast<uint8_t>(cp437 & 0x1F), BiosKeyForChar(cp437).scan};
      return true;
    }
    for (const CtrlChar& cc : CtrlChars)
      if (cc.c == c) {
        out = FromWord(cc.word);
        return true;
      }
    return false;
  }
  if (modifiers & KeyShift) {
    // A character with no shifted form here, such as one that is already shifted, stays as it is.
    uint8_t shifted = cp437;
    if (letter) shifted = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
    else if (size_t at = UnshiftedKeys.find(c); cp437 < 0x80 && at != std::string_view::npos)
      shifted = static_cast<uint8_t>(ShiftedKeys[at]);
    else if (cp437 == 0x84) shifted = 0x8E;
    else if (cp437 == 0x94) shifted = 0x99;
    else if (cp437 == 0x81) shifted = 0x9A;
    // Looking up the shifted character still finds the same key: Shift+1 becomes '!' with scan
    // code 0x02.
    out = BiosKeyForChar(shifted);
    return true;
  }
  out = BiosKeyForChar(cp437);
  return true;
}

// Strips modifier prefixes from the left, then tries the rest as a raw pair, a special key and a
// single character. "ctrl+shift+a" collects both modifiers, but Ctrl wins and gives character 0x01
// with scan code 0x1E.
bool BiosKeyFromName(std::string_view name, BiosKey& out) {
  unsigned modifiers = 0;
  for (;;) {
    // A lone "+" or a name ending in "+" (kp+, shift++) is a key, not a modifier prefix.
    size_t plus = name.find('+');
    if (plus == std::string_view::npos || plus == 0 || plus + 1 == name.size()) break;
    std::string_view prefix = name.substr(0, plus);
    // An unknown prefix ends the loop with the name uncut, so it is then looked up plus sign and
    // all.
    if (EqualNoCase(prefix, "shift")) modifiers |= KeyShift;
    else if (EqualNoCase(prefix, "ctrl")) modifiers |= KeyCtrl;
    else if (EqualNoCase(prefix, "alt")) modifiers |= KeyAlt;
    else break;
    name = name.substr(plus + 1);
  }
  // A raw pair already states its final codes, so it is not tried once a modifier has been read.
  if (modifiers == 0 && RawKey(name, out)) return true;
  // A matching special name settles the result, even when that key has no code with the modifier:
  // "alt+kpUp" returns false here.
  if (SpecialKey special; SpecialFromName(name, special)) return BiosKeyForSpecial(special, modifiers, out);
  uint8_t code = 0;
  if (!SingleCharacter(name, code)) return false;
  return BiosKeyForCharWithModifiers(code, modifiers, out);
}
