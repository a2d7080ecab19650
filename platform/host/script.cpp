// SPDX-License-Identifier: GPL-3.0-or-later
// The script language of the headless backend (QVELOR_SCRIPT=FILE).
//
// One command a line; blank lines and lines whose first non-blank character is '#' are
// ignored (there are no comments after a command, so that `type` and `key #` stay literal).
// Commands and button names are case-insensitive; a trailing carriage return is dropped.
//
//   move X Y            pointer to pixel (X, Y) of the screen now shown
//   down [left|right]   press a button (default left)
//   up [left|right]     release a button
//   click [X Y] [left|right]
//                       move (when X Y are given), press, release: two or three effects
//   key NAME...         one key per name, each a separate effect, in order. A NAME is a single
//                       character (+, 3, a, A, ä, #), a special key (Enter, Esc, Tab, Backspace,
//                       Space, Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, F1...F12),
//                       a keypad key, Num Lock being off (kpUp, kpDown, kpLeft, kpRight, kpPgUp,
//                       kpPgDn, kpHome, kpEnd, kpIns, kpDel, kpCenter, or by their digits kp0...kp9
//                       and kp., so kp8 is kpUp 00h/48h and shift+kp8 the digit '8'/48h; kpEnter,
//                       kp+, kp-, kp*, kp/), any of these after shift+, ctrl+
//                       or alt+ (ctrl+c, alt+x, shift+Tab, ctrl+Home), or raw:CC:SS with the
//                       character and scan code in hex
//   type TEXT           the rest of the line after one blank, one key per character, blanks and
//                       backslashes included; UTF-8 text is typed as code page 437, and a
//                       character that code page 437 lacks fails the line
//   typeahead NAME...   all the keys enter the type-ahead buffer together (at most 15 fit)
//   wait MS             let MS milliseconds of virtual time pass
//   snap FILE.png       write the screen now shown; a relative name is taken from the folder
//                       that was current when the program started
//   close               press the window's close button
//
// Every effect waits for the previous one: a mouse effect happens at the program's next
// mouse reading, a key enters the buffer at its next keyboard poll and counts once the program
// has read it, a wait once its time has passed since it became current, a snap and a close at
// once.
#include "platform/host/script.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "platform/cp437.h"
#include "platform/printable_name.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Number(const std::string& word, int& value, int low, int high) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  return ec == std::errc() && ptr == end && value >= low && value <= high;
}

bool ButtonWord(const std::string& word, bool& right) {
  const std::string w = Lower(word);
  if (w == "left") right = false;
  else if (w == "right") right = true;
  else return false;
  return true;
}

struct LineParser {
  int line;
  std::vector<ScriptEvent>& events;
  std::string& error;

  bool Fail(const std::string& why) {
    // The reason quotes the line, which may hold anything a terminal would act on.
    error = "script line " + std::to_string(line) + ": " + PrintableHostName(why);
    return false;
  }
  ScriptEvent& Add(ScriptOp op) {
    ScriptEvent e;
    e.op = op;
    e.line = line;
    events.push_back(e);
    return events.back();
  }
  bool Keys(const std::vector<std::string>& names, std::vector<BiosKey>& keys) {
    for (const std::string& name : names) {
      BiosKey key;
      if (!BiosKeyFromName(name, key)) return Fail("unknown key '" + name + "'");
      keys.push_back(key);
    }
    return true;
  }
  bool Move(const std::string& xs, const std::string& ys) {
    int x = 0, y = 0;
    if (!Number(xs, x, -32768, 32767) || !Number(ys, y, -32768, 32767))
      return Fail("a position needs two whole numbers");
    ScriptEvent& e = Add(ScriptOp::Move);
    e.x = x;
    e.y = y;
    return true;
  }
  bool Button(ScriptOp op, const std::vector<std::string>& args) {
    bool right = false;
    if (args.size() > 1 || (args.size() == 1 && !ButtonWord(args[0], right)))
      return Fail("a button is left or right");
    Add(op).right = right;
    return true;
  }
  bool Click(const std::vector<std::string>& args) {
    std::vector<std::string> rest = args;
    bool right = false;
    if (!rest.empty() && ButtonWord(rest.back(), right)) rest.pop_back();
    if (rest.size() == 2) {
      if (!Move(rest[0], rest[1])) return false;
    } else if (!rest.empty()) {
      return Fail("click takes X Y and a button, each optional");
    }
    Add(ScriptOp::Down).right = right;
    Add(ScriptOp::Up).right = right;
    return true;
  }
  bool Type(const std::string& text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return Fail("a control character cannot be typed");
    }
    std::string cp;
    if (!Cp437Typed(text, cp)) return Fail("text with a character that code page 437 lacks");
    for (char c : cp) Add(ScriptOp::Key).keys.push_back(BiosKeyForChar(static_cast<uint8_t>(c)));
    return true;
  }

  bool Parse(const std::string& raw) {
    std::string text = raw;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') return true;
    text = text.substr(first);
    const size_t blank = text.find_first_of(" \t");
    const std::string command = Lower(text.substr(0, blank));
    const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    const std::vector<std::string> args = Words(rest);

    if (command == "move") return args.size() == 2 ? Move(args[0], args[1]) : Fail("move takes X Y");
    if (command == "down") return Button(ScriptOp::Down, args);
    if (command == "up") return Button(ScriptOp::Up, args);
    if (command == "click") return Click(args);
    if (command == "type") return rest.empty() ? Fail("type needs text") : Type(rest);
    if (command == "key") {
      if (args.empty()) return Fail("key needs a key name");
      std::vector<BiosKey> keys;
      if (!Keys(args, keys)) return false;
      for (const BiosKey& k : keys) Add(ScriptOp::Key).keys.push_back(k);
      return true;
    }
    if (command == "typeahead") {
      if (args.empty() || args.size() > 15) return Fail("typeahead takes 1 to 15 key names");
      std::vector<BiosKey> keys;
      if (!Keys(args, keys)) return false;
      Add(ScriptOp::TypeAhead).keys = keys;
      return true;
    }
    if (command == "wait") {
      int ms = 0;
      if (args.size() != 1 || !Number(args[0], ms, 0, 3600000)) return Fail("wait takes milliseconds");
      Add(ScriptOp::Wait).ms = static_cast<unsigned>(ms);
      return true;
    }
    if (command == "close") {
      if (!args.empty()) return Fail("close takes nothing");
      Add(ScriptOp::Close);
      return true;
    }
    if (command == "snap") {
      if (args.size() != 1) return Fail("snap takes one file name");
      Add(ScriptOp::Snap).file = args[0];
      return true;
    }
    return Fail("unknown command '" + command + "'");
  }
};

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  error.clear();
  std::istringstream in(text);
  int line = 0;
  for (std::string raw; std::getline(in, raw);) {
    LineParser parser{++line, events, error};
    if (!parser.Parse(raw)) return false;
  }
  return true;
}
