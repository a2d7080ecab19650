// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the file selector on the headless backend. The first byte chooses whether
// the name must exist and which extension is asked for; every following group of bytes is one
// user action: a key, a typed character or name, a click, a double click, a drag with either
// button, a move, a pause or a burst of type-ahead. Each action ends with its buttons
// released, so the dialog always has input it can take; Esc keys at the end close it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/host/headless_test.h"
#include "platform/host/key_codes.h"
#include "platform/input/mouse.h"
#include "platform/dos/private_folders.h"
#include "platform/settings.h"
#include "platform/screen/vga_screen.h"
#include "selector/file_selector.h"
#include "selector/selector_test.h"
#include "fuzz/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// More files than a list shows at once, long names with aliases, folders on two drives.
void BuildTree(const fs::path& root) {
  const fs::path d = root / "d";
  fs::create_directories(d / "sub" / "inner");
  fs::create_directories(d / "Another Folder");
  fs::create_directories(root / "e" / "pics");
  fs::create_directories(root / "c");
  for (int i = 0; i < 20; ++i) std::ofstream(d / ("PIC" + std::to_string(i) + ".BMP")) << "x";
  for (const char* name : {"face.bmp", "Long Name Picture.bmp", "Long Name Picture 2.bmp", "\xc3\xbcmlaut.bmp",
                           "PROJECT.QVX", "a.b.c", "sub/deep.bmp", "Another Folder/x.qvx"})
    std::ofstream(d / name) << "x";
  std::ofstream(root / "e" / "pics" / "cat.bmp") << "x";
}

size_t EntriesBelow(const fs::path& root) {
  size_t n = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) ++n;
  return n;
}

[[noreturn]] void ScriptDidNotEnd(const std::string& message) {
  // The dialog went on asking for input after the closing keys, or stopped taking any.
  std::fprintf(stderr, "selector: %s\n", message.c_str());
  std::abort();
}

size_t TreeEntries = 0;

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  const fs::path root = fuzz::ScratchFolder();
  BuildTree(root);
  // The list files go where the program's own go: a private folder, which no listing shows.
  const fs::path lists = root / "c" / "QVFUZZ01";
  fs::create_directories(lists);
  if (!MarkPrivateFolder(lists.string())) __builtin_trap();
  TreeEntries = EntriesBelow(root);
  HostSettings s = Settings();
  s.driveFolders = {};
  s.driveFolders['C' - 'A'] = (root / "c").string();
  s.driveFolders['D' - 'A'] = (root / "d").string();
  s.driveFolders['E' - 'A'] = (root / "e").string();
  OverrideSettings(s);
  OverrideSelectorListFolder("C:\\QVFUZZ01\\");
  HostSetScriptEndHandlerForTest(ScriptDidNotEnd);
}

const char* const Keys[] = {"Enter", "Tab", "shift+Tab", "Backspace", "Space", "Up", "Down", "Left", "Right",
                            "PgUp", "PgDn", "Home", "End", "Ins", "Del", "kpUp", "kpDown", "kpPgUp", "kpPgDn",
                            "kpHome", "kpEnd", "kpDel", "kpEnter", "F1", "F5", "ctrl+Home", "alt+x", "Esc"};
const char* const Names[] = {"D:", "E:", "C:", "F:", "Q:", "..", "\\", "SUB", "SUB\\", "*.*", "*.BMP", "?",
                             "FACE.BMP", "E:\\PICS\\", "E:PICS\\CAT.BMP", "LONGNA~1.BMP", "ANOTHE~1", "NEU.BMP",
                             "D:\\SUB\\INNER\\..\\DEEP.BMP", "A.B", "PIC1?.BMP", "\\\\", "X:\\"};

std::string Line(const char* command, int a, int b) {
  return std::string(command) + " " + std::to_string(a) + " " + std::to_string(b) + "\n";
}

// One action from the bytes at `at`; the dialog's pixels are 320 x 200.
std::string Action(const uint8_t* data, size_t size, size_t& at) {
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  const uint8_t op = next();
  const int x = next() * 320 / 256, y = next() * 200 / 256;
  switch (op % 11) {
    case 0: return std::string("key ") + Keys[x % std::size(Keys)] + "\n";
    case 1: {
      const uint8_t c = static_cast<uint8_t>(32 + y % 224);
      char name[16];
      std::snprintf(name, sizeof name, "raw:%02X:%02X", c, BiosKeyForChar(c).scan);
      return std::string("key ") + name + "\n";
    }
    case 2: return "type " + std::string(Names[x % std::size(Names)]) + "\n";
    case 3: return Line("click", x, y);
    case 4: return Line("click", x, y) + Line("click", x, y);
    case 5: return Line("move", x, y) + "down right\n" + Line("move", x, (y + op) % 200) + "up right\n";
    case 6: return Line("move", x, y) + "down\n" + Line("move", (x + op) % 320, y) + "up\n";
    case 7: return Line("move", x, y);
    case 8: return "wait " + std::to_string(y % 50) + "\n";
    case 9: return "key Backspace Backspace Backspace Backspace Backspace\n";
    default: return "typeahead a b c\n";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  if (size == 0) return 0;
  DosFilesInit();
  SelectDrive(4);
  ChangeDirectory("\\");
  const uint16_t mustExist = data[0] & 1;
  const std::string extension = (data[0] & 2) ? "qvx" : "bmp";
  std::string script = "wait 20\n";
  for (size_t at = 1; at < size && script.size() < 20000;) script += Action(data, size, at);
  script += "up\nup right\nkey Esc\nkey Esc\nkey Esc\n";
  HostStartHeadlessForTest(script, fuzz::ScratchFolder().string());
  SetVideoMode(0x13);
  MouseReset();
  MouseShow();
  const std::string result = SelectFile(mustExist, 0, "", extension);

  // The caller's place comes back, the list files are gone, nothing was written.
  if (CurrentDrive() != 4 || !CurrentDirectory().empty()) __builtin_trap();
  if (EntriesBelow(fuzz::ScratchFolder()) != TreeEntries) __builtin_trap();
  if (!result.empty()) {
    if (result.size() < 3 || result[1] != ':' || result[2] != '\\') __builtin_trap();
    uint16_t handle = 0;
    if (mustExist != 0) {
      if (!OpenFileReadOnly(handle, result)) __builtin_trap();
      CloseFile(handle);
    }
  }
  return 0;
}
