// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <climits>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/private_list_folder.h"
#include "platform/host/headless_test.h"
#include "platform/input/keyboard_sound.h"
#include "platform/input/mouse.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"
#include "platform/screen/vga_screen.h"
#include "selector/file_selector.h"
#include "selector/selector_draw.h"
#include "selector/selector_event.h"
#include "selector/selector_state.h"
#include "selector/selector_test.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// ---- Scroll bar thumbs -------------------------------------------------------------------

struct ThumbCase {
  int rows;
  uint16_t count, top;
  int thumbTop, thumbBottom;
};

std::ostream& operator<<(std::ostream& os, const ThumbCase& c) {
  return os << c.rows << " rows, " << c.count << " records, top " << c.top;
}

class Thumbs : public testing::TestWithParam<ThumbCase> {};

TEST_P(Thumbs, SpanTheVisiblePartOfTheList) {
  ThumbExtent t = ComputeThumb(GetParam().rows, GetParam().count, GetParam().top);
  EXPECT_EQ(t.top, GetParam().thumbTop);
  EXPECT_EQ(t.bottom, GetParam().thumbBottom);
}

INSTANTIATE_TEST_SUITE_P(Extents, Thumbs,
                         testing::Values(ThumbCase{14, 1, 0, 0, 123}, ThumbCase{14, 7, 0, 0, 123},
                                         ThumbCase{14, 14, 0, 0, 123}, ThumbCase{12, 1, 0, 0, 105},
                                         ThumbCase{12, 12, 0, 0, 105},
                                         // 126 / 28 * 14 / 28 = 2.25 per row; 31.5 goes to the even 32
                                         ThumbCase{14, 28, 14, 32, 123}, ThumbCase{14, 28, 0, 0, 63},
                                         ThumbCase{12, 24, 0, 0, 54}, ThumbCase{14, 100, 50, 54, 81},
                                         // bottoms of 52.5 and 59.5 go to the even neighbours
                                         ThumbCase{14, 36, 1, 2, 52}, ThumbCase{14, 36, 3, 6, 60},
                                         ThumbCase{14, 65535, 65521, 123, 123}, ThumbCase{14, 0, 0, 0, 0}));

// ---- Keeping the dialog state in range ---------------------------------------------------

struct CursorCase {
  size_t textLength;
  int cursor, scroll;
  int wantCursor, wantScroll;
};

std::ostream& operator<<(std::ostream& os, const CursorCase& c) {
  return os << "length " << c.textLength << ", cursor " << c.cursor << ", scroll " << c.scroll;
}

class CursorRange : public testing::TestWithParam<CursorCase> {};

TEST_P(CursorRange, KeepsTheCursorVisibleInFifteenColumns) {
  SelectorState s;
  s.NameText = std::string(GetParam().textLength, 'A');
  s.CursorPos = static_cast<uint8_t>(GetParam().cursor);
  s.ScrollPos = static_cast<uint8_t>(GetParam().scroll);
  KeepInRange(s);
  EXPECT_EQ(s.CursorPos, GetParam().wantCursor);
  EXPECT_EQ(s.ScrollPos, GetParam().wantScroll);
}

INSTANTIATE_TEST_SUITE_P(Positions, CursorRange,
                         testing::Values(CursorCase{40, 41, 1, 41, 27},  // shows characters 27 to 40
                                         CursorCase{40, 200, 20, 1, 1}, CursorCase{40, 0, 5, 1, 1},
                                         CursorCase{5, 30, 1, 6, 1}, CursorCase{40, 10, 20, 10, 10},
                                         CursorCase{40, 15, 1, 15, 1}, CursorCase{250, 199, 185, 199, 185}));

// ---- The navigation table and the other keys ---------------------------------------------

struct KeyState {
  uint8_t focus = NameBox;
  std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  int cursor = 10, scroll = 5;
  int fileSel = 5, fileTop = 3, dirSel = 4, dirTop = 2;
};

struct KeyCase {
  const char* name;
  uint8_t focus;
  uint8_t ch, scan;
  std::function<void(KeyState&)> change;  // what the key does to the starting state
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, ChangeTheStateAsTheTableSaysOnceBackInRange) {
  const KeyCase& c = GetParam();
  KeyState start;
  start.focus = c.focus;
  SelectorState s;
  s.NameText = start.text;
  s.CursorPos = static_cast<uint8_t>(start.cursor);
  s.ScrollPos = static_cast<uint8_t>(start.scroll);
  s.Lists.FileCount = 30;
  s.Lists.DirCount = 20;
  s.FileSel = static_cast<uint16_t>(start.fileSel);
  s.FileTop = static_cast<uint16_t>(start.fileTop);
  s.DirSel = static_cast<uint16_t>(start.dirSel);
  s.DirTop = static_cast<uint16_t>(start.dirTop);
  s.Focus = c.focus;
  SelectorInput in;
  in.Char = c.ch;
  in.Scan = c.scan;
  HandleSelectorInput(s, in);
  KeepInRange(s);
  KeyState want = start;
  c.change(want);
  EXPECT_EQ(s.Focus, want.focus);
  EXPECT_EQ(s.NameText, want.text);
  EXPECT_EQ(s.CursorPos, want.cursor);
  EXPECT_EQ(s.ScrollPos, want.scroll);
  EXPECT_EQ(s.FileSel, want.fileSel);
  EXPECT_EQ(s.FileTop, want.fileTop);
  EXPECT_EQ(s.DirSel, want.dirSel);
  EXPECT_EQ(s.DirTop, want.dirTop);
  EXPECT_FALSE(s.Done);
  EXPECT_FALSE(s.Rebuild);
}

const uint8_t E0 = 0xE0;
auto Nothing = [](KeyState&) {};

INSTANTIATE_TEST_SUITE_P(
    NameField, Keys,
    testing::Values(
        KeyCase{"Up", NameBox, E0, 0x48, [](KeyState& k) { k.focus = DirBox; }},
        KeyCase{"Down", NameBox, E0, 0x50, [](KeyState& k) { k.focus = FileBox; }},
        KeyCase{"Left", NameBox, E0, 0x4B, [](KeyState& k) { k.cursor = 9; }},
        KeyCase{"Right", NameBox, E0, 0x4D, [](KeyState& k) { k.cursor = 11; }},
        KeyCase{"PgUp", NameBox, E0, 0x49, Nothing}, KeyCase{"PgDn", NameBox, E0, 0x51, Nothing},
        KeyCase{"Home", NameBox, E0, 0x47, [](KeyState& k) { k.cursor = 5; }},
        // one past the last visible column: the text scrolls by one
        KeyCase{"End", NameBox, E0, 0x4F, [](KeyState& k) { k.cursor = 20, k.scroll = 6; }},
        KeyCase{"CtrlHome", NameBox, E0, 0x77, [](KeyState& k) { k.cursor = 1, k.scroll = 1; }},
        KeyCase{"CtrlEnd", NameBox, E0, 0x75, [](KeyState& k) { k.cursor = 27, k.scroll = 13; }},
        KeyCase{"Del", NameBox, E0, 0x53, [](KeyState& k) { k.text.erase(9, 1); }},
        KeyCase{"Typed", NameBox, 'x', 0x2D, [](KeyState& k) { k.text.insert(k.text.begin() + 9, 'x'), k.cursor = 11; }},
        KeyCase{"Umlaut", NameBox, 0x84, 0x28, [](KeyState& k) { k.text.insert(k.text.begin() + 9, '\x84'), k.cursor = 11; }},
        KeyCase{"Backspace", NameBox, 0x08, 0x0E, [](KeyState& k) { k.text.erase(8, 1), k.cursor = 9; }},
        KeyCase{"Tab", NameBox, 0x09, 0x0F, [](KeyState& k) { k.focus = FileBox; }},
        KeyCase{"ShiftTab", NameBox, 0x00, 0x0F, [](KeyState& k) { k.focus = DirBox; }},
        // keypad with Num Lock off, function keys, Alt keys and unlisted E0h keys
        KeyCase{"KeypadLeft", NameBox, 0x00, 0x4B, Nothing}, KeyCase{"F5", NameBox, 0x00, 0x3F, Nothing},
        KeyCase{"AltX", NameBox, 0x00, 0x2D, Nothing}, KeyCase{"Insert", NameBox, E0, 0x52, Nothing},
        KeyCase{"CtrlLeft", NameBox, E0, 0x73, Nothing}, KeyCase{"CtrlA", NameBox, 0x01, 0x1E, Nothing}));

INSTANTIATE_TEST_SUITE_P(
    FileList, Keys,
    testing::Values(
        KeyCase{"Up", FileBox, E0, 0x48, [](KeyState& k) { k.fileSel = 4; }},
        KeyCase{"Down", FileBox, E0, 0x50, [](KeyState& k) { k.fileSel = 6; }},
        KeyCase{"Left", FileBox, E0, 0x4B, Nothing},
        KeyCase{"Right", FileBox, E0, 0x4D, [](KeyState& k) { k.focus = DirBox; }},
        KeyCase{"PgUp", FileBox, E0, 0x49, [](KeyState& k) { k.fileSel = 0, k.fileTop = 0; }},
        KeyCase{"PgDn", FileBox, E0, 0x51, [](KeyState& k) { k.fileSel = 18, k.fileTop = 5; }},
        KeyCase{"Home", FileBox, E0, 0x47, [](KeyState& k) { k.fileSel = 3; }},
        // the row just below the page: the list scrolls by one
        KeyCase{"End", FileBox, E0, 0x4F, [](KeyState& k) { k.fileSel = 17, k.fileTop = 4; }},
        KeyCase{"CtrlHome", FileBox, E0, 0x77, [](KeyState& k) { k.fileSel = 0, k.fileTop = 0; }},
        KeyCase{"CtrlEnd", FileBox, E0, 0x75, [](KeyState& k) { k.fileSel = 29, k.fileTop = 16; }},
        KeyCase{"Del", FileBox, E0, 0x53, Nothing},
        KeyCase{"Backspace", FileBox, 0x08, 0x0E, [](KeyState& k) { k.text.erase(8, 1), k.cursor = 9; }},
        KeyCase{"Tab", FileBox, 0x09, 0x0F, [](KeyState& k) { k.focus = DirBox; }},
        KeyCase{"ShiftTab", FileBox, 0x00, 0x0F, [](KeyState& k) { k.focus = NameBox; }},
        KeyCase{"KeypadDown", FileBox, 0x00, 0x50, Nothing}));

INSTANTIATE_TEST_SUITE_P(
    DirList, Keys,
    testing::Values(KeyCase{"Up", DirBox, E0, 0x48, [](KeyState& k) { k.dirSel = 3; }},
                    KeyCase{"Down", DirBox, E0, 0x50, [](KeyState& k) { k.dirSel = 5; }},
                    KeyCase{"Left", DirBox, E0, 0x4B, [](KeyState& k) { k.focus = FileBox; }},
                    KeyCase{"Right", DirBox, E0, 0x4D, Nothing},
                    KeyCase{"PgUp", DirBox, E0, 0x49, [](KeyState& k) { k.dirSel = 0, k.dirTop = 0; }},
                    KeyCase{"PgDn", DirBox, E0, 0x51, [](KeyState& k) { k.dirSel = 15, k.dirTop = 4; }},
                    KeyCase{"Home", DirBox, E0, 0x47, [](KeyState& k) { k.dirSel = 2; }},
                    KeyCase{"End", DirBox, E0, 0x4F, [](KeyState& k) { k.dirSel = 14, k.dirTop = 3; }},
                    KeyCase{"CtrlHome", DirBox, E0, 0x77, [](KeyState& k) { k.dirSel = 0, k.dirTop = 0; }},
                    KeyCase{"CtrlEnd", DirBox, E0, 0x75, [](KeyState& k) { k.dirSel = 19, k.dirTop = 8; }},
                    KeyCase{"Tab", DirBox, 0x09, 0x0F, [](KeyState& k) { k.focus = NameBox; }},
                    KeyCase{"ShiftTab", DirBox, 0x00, 0x0F, [](KeyState& k) { k.focus = FileBox; }}));

TEST(KeysWithoutAFunction, RepaintOnlyTheFocusedBoxAndUnlistedCursorKeysNothing) {
  SelectorState s;
  s.Focus = FileBox;
  HandleSelectorInput(s, SelectorInput{0x00, 0x3F});  // F5
  EXPECT_TRUE(s.FilesDirty);
  EXPECT_FALSE(s.NameDirty || s.DirsDirty);
  HandleSelectorInput(s, SelectorInput{0xE0, 0x52});  // the separate Insert key
  EXPECT_FALSE(s.FilesDirty || s.NameDirty || s.DirsDirty);
}

// ---- The dialog on the headless screen ---------------------------------------------------

void Touch(const fs::path& p, const std::string& content = "x") { std::ofstream(p) << content; }

std::string Record(const std::string& name) { return name + std::string(12 - name.size(), ' '); }

// D: and E: are fresh host folders; the dialog starts on D:\ unless a test says otherwise.
class Dialog : public testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeTempDir();
    ASSERT_FALSE(base_.empty());
    d_ = base_ / "d";
    e_ = base_ / "e";
    fs::create_directories(d_ / "sub");
    fs::create_directories(e_ / "pics");
    Touch(d_ / "face.bmp");
    Touch(d_ / "sub" / "deep.bmp");
    Touch(e_ / "pics" / "cat.bmp");
    HostSettings settings;
    settings.driveFolders['D' - 'A'] = d_.string();
    settings.driveFolders['E' - 'A'] = e_.string();
    OverrideSettings(settings);
    DosFilesInit();
    ASSERT_TRUE(SelectDrive(4));
    ASSERT_TRUE(ChangeDirectory("\\"));
  }
  void TearDown() override {
    OverrideSelectorListFolder("");
    fs::remove_all(base_);
  }

  std::string Select(const std::string& script, uint16_t mustExist = 1, const std::string& startDir = "",
                     const std::string& ext = "bmp") {
    HostStartHeadlessForTest(script, base_.string());
    SetVideoMode(0x13);
    MouseReset();
    MouseShow();
    return SelectFile(mustExist, 0, startDir, ext);
  }
  static uint8_t Pixel(int x, int y) { return Screen().vga[static_cast<size_t>(y) * 320 + x]; }
  static int CountColour(int x0, int y0, int x1, int y1, uint8_t colour) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += Pixel(x, y) == colour;
    return n;
  }
  static std::vector<uint8_t> Glyph(int x0, int y0) {
    std::vector<uint8_t> cells;
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = x0; x < x0 + 8; ++x) cells.push_back(Pixel(x, y) == 1);
    return cells;
  }
  // Whether the text stands at (x, y) in colour 1, compared glyph by glyph with the same text
  // drawn below the dialog.
  static bool ShowsText(int x, int y, const std::string& text) {
    const int width = 9 * static_cast<int>(text.size());
    VgaFillBox(0, 185, 319, 14, 15);
    VgaDrawText(text, 0, 188, 1);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < width; ++col)
        if ((Pixel(x + col, y + row) == 1) != (Pixel(col, 188 + row) == 1)) return false;
    return true;
  }
  // Drives the dialog lists first: the host root C: and the two test drives at least.
  static int DriveRecords() {
    int n = 0;
    for (uint8_t d = 1; d <= 26; ++d) {
      DriveCapacity(d);
      n += FileError == 0;
    }
    return n;
  }

  fs::path base_, d_, e_;
};

// Clears the name field, which starts out holding the pattern.
std::string Clear(size_t length = 5) {
  std::string keys;
  for (size_t i = 0; i < length; ++i) keys += "key Backspace\n";
  return keys;
}

std::string Click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

struct TypedCase {
  const char* name;
  uint16_t mustExist;
  const char* startDir;
  const char* ext;
  std::string script;
  std::string result;
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c) { return os << c.name; }

class TypedNames : public Dialog, public testing::WithParamInterface<TypedCase> {};

TEST_P(TypedNames, PickNameOrRefuseAndRestoreTheCallersPlace) {
  Touch(d_ / "project.qvx");
  Touch(e_ / "pics" / "dog.bmp");
  Touch(d_ / "sub" / "face.bmp");  // beside the outer FACE.BMP: a path must reach the inner one
  ASSERT_TRUE(SelectDrive(5));
  ASSERT_TRUE(ChangeDirectory("PICS"));  // E:'s own current directory
  ASSERT_TRUE(SelectDrive(4));
  const TypedCase& c = GetParam();
  EXPECT_EQ(Select(c.script, c.mustExist, c.startDir, c.ext), c.result);
  EXPECT_EQ(CurrentDrive(), 4);
  EXPECT_EQ(CurrentDirectory(), "");
  EXPECT_FALSE(fs::exists(d_ / "neu.qvx"));
  for (const auto& e : fs::recursive_directory_iterator(base_))
    EXPECT_NE(e.path().filename().string().rfind("~", 0), 0u) << e.path();  // no list file here
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, TypedNames,
    testing::Values(
        TypedCase{"FileName", 1, "", "bmp", Clear() + "type face.bmp\nkey Enter\n", "D:\\FACE.BMP"},
        TypedCase{"PathWithDirectory", 1, "", "bmp", Clear() + "type sub\\deep.bmp\nkey Enter\n",
                  "D:\\SUB\\DEEP.BMP"},
        // '/' separates as '\\' does, host style included
        TypedCase{"SlashPathWithDirectory", 1, "", "bmp", Clear() + "type sub/face.bmp\nkey Enter\n",
                  "D:\\SUB\\FACE.BMP"},
        TypedCase{"SlashPathFromTheRoot", 1, "sub", "bmp", Clear() + "type /face.bmp\nkey Enter\n",
                  "D:\\FACE.BMP"},
        TypedCase{"SlashPathWithDrive", 1, "", "bmp", Clear() + "type e:/pics/cat.bmp\nkey Enter\n",
                  "E:\\PICS\\CAT.BMP"},
        TypedCase{"SlashClosesADirectory", 1, "", "bmp",
                  Clear() + "type sub/\nkey Enter\n" + Clear(3) + "type face.bmp\nkey Enter\n",
                  "D:\\SUB\\FACE.BMP"},
        TypedCase{"SlashPathWhenSaving", 0, "", "qvx", Clear() + "type sub/neu.qvx\nkey Enter\n",
                  "D:\\SUB\\neu.qvx"},
        TypedCase{"PathWithDrive", 1, "", "bmp", Clear() + "type e:\\pics\\cat.bmp\nkey Enter\n",
                  "E:\\PICS\\CAT.BMP"},
        TypedCase{"DriveEntersItsCurrentDirectory", 1, "", "bmp", Clear() + "type e:cat.bmp\nkey Enter\n",
                  "E:\\PICS\\CAT.BMP"},
        TypedCase{"DriveAloneThenName", 1, "", "bmp",
                  Clear() + "type E:\nkey Enter\n" + Clear() + "type dog.bmp\nkey Enter\n",
                  "E:\\PICS\\DOG.BMP"},
        TypedCase{"DirectoryThenName", 1, "", "bmp",
                  Clear() + "type sub\nkey Enter\n" + Clear(3) + "type deep.bmp\nkey Enter\n",
                  "D:\\SUB\\DEEP.BMP"},
        TypedCase{"DotDotThenName", 1, "sub", "bmp",
                  Clear() + "type ..\nkey Enter\n" + Clear(3) + "type face.bmp\nkey Enter\n", "D:\\FACE.BMP"},
        TypedCase{"RootThenName", 1, "sub", "bmp",
                  Clear() + "type \\\nkey Enter\n" + Clear(3) + "type face.bmp\nkey Enter\n", "D:\\FACE.BMP"},
        // the starting pattern matches one file: Enter takes it at once
        TypedCase{"PatternOfOneFile", 1, "", "qvx", "key Enter\n", "D:\\PROJECT.QVX"},
        TypedCase{"UnknownNameWhenLoadingDoesNothing", 1, "", "bmp",
                  Clear() + "type nix.bmp\nkey Enter\nkey Esc\n", ""},
        TypedCase{"UnknownDriveDoesNothing", 1, "", "bmp", Clear() + "type q:face.bmp\nkey Enter\nkey Esc\n",
                  ""},
        TypedCase{"SingleLetterIsNoDrive", 1, "", "bmp", Clear() + "type e\nkey Enter\nkey Esc\n", ""},
        TypedCase{"NewNameWhenSaving", 0, "", "qvx", Clear() + "type neu.qvx\nkey Enter\n", "D:\\neu.qvx"},
        TypedCase{"NewNameInADirectoryWhenSaving", 0, "", "qvx", Clear() + "type sub\\neu.qvx\nkey Enter\n",
                  "D:\\SUB\\neu.qvx"},
        TypedCase{"ExistingNameWhenSaving", 0, "", "qvx", Clear() + "type project.qvx\nkey Enter\n",
                  "D:\\PROJECT.QVX"},
        TypedCase{"MissingDirectoryWhenSaving", 0, "", "qvx",
                  Clear() + "type nodir\\neu.qvx\nkey Enter\nkey Esc\n", ""},
        TypedCase{"UnmatchedPatternWhenSaving", 0, "", "qvx", Clear() + "type *.zzz\nkey Enter\nkey Esc\n",
                  ""},
        // a refused name after a change of directory or drive: the lists show where the user is
        TypedCase{"RefusedNameAfterDirectoryListsThatDirectory", 1, "", "bmp",
                  Clear() + "type sub\\nix.bmp\nkey Enter\nkey Tab\nkey Enter\n",
                  "D:\\SUB\\" + Record("DEEP.BMP")},
        TypedCase{"RefusedNameAfterDriveListsThatDrive", 1, "", "bmp",
                  Clear() + "type e:nix.bmp\nkey Enter\nkey Tab\nkey Enter\n",
                  "E:\\PICS\\" + Record("CAT.BMP")},
        TypedCase{"EmptyFileListAcceptsNothing", 1, "", "xyz", "key Tab\nkey Enter\nkey Esc\n", ""},
        TypedCase{"EmptyFileListClickedTwiceAcceptsNothing", 1, "", "xyz",
                  Click(40, 46) + Click(40, 46) + "key Esc\n", ""},
        TypedCase{"InsertKeyDoesNothing", 1, "", "qvx", "key Ins\nkey Enter\nkey Esc\n", "D:\\PROJECT.QVX"},
        // were it Home, the Backspace would find nothing to delete and Enter would take the file
        TypedCase{"KeypadHomeDoesNothing", 1, "", "qvx", "key kpHome\nkey Backspace\nkey Enter\nkey Esc\n",
                  ""},
        TypedCase{"Cancel", 1, "", "bmp", "key Esc\n", ""},
        TypedCase{"CancelButton", 1, "", "bmp", Click(250, 28), ""}));

// A wildcard that fits several files becomes the pattern; the file list then offers them.
TEST_F(Dialog, WildcardBecomesThePattern) {
  Touch(d_ / "b1.qvx");
  Touch(d_ / "b2.qvx");
  std::string script = Clear() + "type *.qvx\nkey Enter\nkey Tab\nkey Down\nkey Enter\n";
  EXPECT_EQ(Select(script), "D:\\" + Record("B2.QVX"));
}

TEST_F(Dialog, StarDotStarShowsAllFiles) {
  Touch(d_ / "notes.txt");
  std::string script = Clear() + "type *.*\nkey Enter\nkey Tab\nkey ctrl+End\nkey Enter\n";
  EXPECT_EQ(Select(script), "D:\\" + Record("NOTES.TXT"));
}

TEST_F(Dialog, ALetterSelectsTheFirstFileFromThatLetterOn) {
  for (const char* f : {"a.bmp", "c.bmp", "e.bmp"}) Touch(d_ / f);
  // A.BMP C.BMP E.BMP F.BMP FACE.BMP; past the end the last row stays selected.
  const std::pair<const char*, const char*> cases[] = {
      {"c", "C.BMP"}, {"d", "E.BMP"}, {"F", "F.BMP"}, {"z", "FACE.BMP"}, {"0", "A.BMP"}};
  Touch(d_ / "f.bmp");
  for (const auto& [letter, file] : cases) {
    EXPECT_EQ(Select("key Tab\ntype " + std::string(letter) + "\nkey Enter\n"), "D:\\" + Record(file))
        << letter;
  }
}

TEST_F(Dialog, AFileIsChosenByClickingItsRowTwice) {
  Touch(d_ / "a.bmp");
  Touch(d_ / "c.bmp");
  // Rows are 9 pixels from y = 44: row 1 (C.BMP after A.BMP, FACE.BMP sorts last).
  EXPECT_EQ(Select(Click(40, 55) + Click(40, 55)), "D:\\" + Record("C.BMP"));
}

TEST_F(Dialog, AClickOnAnotherRowOnlySelects) {
  Touch(d_ / "a.bmp");
  Touch(d_ / "c.bmp");
  EXPECT_EQ(Select(Click(40, 46) + Click(40, 55) + "key Enter\n"), "D:\\" + Record("C.BMP"));
}

TEST_F(Dialog, TheOkButtonAcceptsTheFocusedBox) {
  EXPECT_EQ(Select(Clear() + "type face.bmp\n" + Click(195, 28)), "D:\\FACE.BMP");
}

TEST_F(Dialog, ADirectoryIsEnteredByClickingItsRowTwice) {
  const int subRow = DriveRecords();  // the subdirectories follow the drives
  const int y = 62 + 9 * subRow + 4;
  // The first click moves the focus, the second accepts; the focus stays on the directory list.
  std::string script = Click(200, y) + Click(200, y) + "key Tab\nkey Tab\nkey Enter\n";
  EXPECT_EQ(Select(script), "D:\\SUB\\" + Record("DEEP.BMP"));
}

TEST_F(Dialog, DriveRecordsLeadToTheRootOrTheDrivesOwnDirectory) {
  ASSERT_TRUE(SelectDrive(5));
  ASSERT_TRUE(ChangeDirectory("PICS"));
  ASSERT_TRUE(SelectDrive(4));
  // Letters pick the first record at or after them, drive records included.
  std::string toE = "key Tab\nkey Tab\ntype e\nkey Enter\nkey Tab\nkey Enter\n";
  EXPECT_EQ(Select(toE), "E:\\PICS\\CAT.BMP");
  EXPECT_EQ(CurrentDrive(), 4);
  std::string toRoot = "key Tab\nkey Tab\ntype d\nkey Enter\nkey Tab\nkey Enter\n";
  EXPECT_EQ(Select(toRoot, 1, "sub"), "D:\\FACE.BMP");
  EXPECT_EQ(CurrentDirectory(), "");
}

TEST_F(Dialog, DraggingWithTheRightButtonMovesTheSelectionByHalfTheTravel) {
  for (char c = 'a'; c <= 'j'; ++c) Touch(d_ / (std::string(1, c) + ".bmp"));
  // 10 pixels down move the file selection 5 rows: from A.BMP to F.BMP.
  std::string script = "move 40 46\ndown right\nmove 40 56\nup right\nkey Enter\n";
  EXPECT_EQ(Select(script), "D:\\" + Record("F.BMP"));
}

// Upwards the selection goes back by half the travel too, a travel of one pixel being none.
// Ctrl+End starts each drag on J.BMP, the last of A ... F, FACE, G ... J.
TEST_F(Dialog, DraggingTheFileListUpwardsMovesTheSelectionBackByHalfTheTravel) {
  for (char c = 'a'; c <= 'j'; ++c) Touch(d_ / (std::string(1, c) + ".bmp"));
  struct UpwardDrag {
    const char* moves;
    const char* chosen;
  };
  const UpwardDrag drags[] = {
      {"move 40 130\n", "F.BMP"},                 // 10 pixels: 5 rows back
      {"move 40 133\n", "G.BMP"},                 // 7 pixels: 3 rows
      {"move 40 138\n", "I.BMP"},                 // 2 pixels: 1 row
      {"move 40 139\n", "J.BMP"},                 // 1 pixel: none
      {"move 40 136\nmove 40 132\n", "FACE.BMP"},  // two steps of 4 pixels: 2 rows each
      {"move 40 100\n", "A.BMP"},                 // past the top: the first row
  };
  for (const UpwardDrag& drag : drags) {
    const std::string script = "key Tab\nkey ctrl+End\nmove 40 140\ndown right\n" + std::string(drag.moves) +
                               "up right\nkey Enter\n";
    EXPECT_EQ(Select(script), "D:\\" + Record(drag.chosen)) << drag.moves;
  }
}

TEST_F(Dialog, DraggingTheDirectoryListMovesOneRowPerStep) {
  ASSERT_EQ(DriveRecords(), 3);  // C:, D:, E:
  ASSERT_TRUE(SelectDrive(5));
  ASSERT_TRUE(ChangeDirectory("PICS"));
  ASSERT_TRUE(SelectDrive(4));
  // Two steps of 4 pixels: from C: to E:, which is entered in its own directory.
  std::string script =
      "move 200 64\ndown right\nmove 200 68\nmove 200 72\nup right\nkey Enter\nkey Tab\nkey Enter\n";
  EXPECT_EQ(Select(script), "E:\\PICS\\CAT.BMP");
}

TEST_F(Dialog, DraggingTheNameFieldMovesTheCursor) {
  // Cursor after "*.bmp" (6); two steps of more than 3 pixels left put it at 4, before "bmp".
  std::string script = "move 100 28\ndown right\nmove 95 28\nmove 90 28\nup right\ntype x\nkey Esc\n";
  EXPECT_EQ(Select(script), "");
  // "*.bxmp": the typed x stands in the fourth column.
  std::vector<uint8_t> shown = Glyph(19 + 9 * 3, 24);
  VgaFillBox(0, 180, 10, 10, 15);
  VgaDrawText("x", 1, 181, 1);
  EXPECT_EQ(shown, Glyph(1, 181));
}

TEST_F(Dialog, ScrollThumbCoversTheVisiblePartOfTheList) {
  for (int i = 0; i < 27; ++i) Touch(d_ / std::string("f").append(std::to_string(10 + i)).append(".bmp"));
  // 28 files; Ctrl+End scrolls the list to its end (top 14): thumb from 32 to 123, filled as
  // a box of that height, so down to the last row of the bar.
  EXPECT_EQ(Select("key Tab\nkey ctrl+End\nkey Esc\n"), "");
  const int inner = 44;
  for (int x = 128; x <= 132; ++x) {
    EXPECT_EQ(Pixel(x, inner + 31), 15) << x;
    EXPECT_EQ(Pixel(x, inner + 32), 1) << x;
    EXPECT_EQ(Pixel(x, inner + 124), 1) << x;
    EXPECT_EQ(Pixel(x, inner + 125), 15) << x;
  }
  EXPECT_EQ(CountColour(127, inner, 127, inner + 124, 1), 0);  // nothing left of the bar
  EXPECT_EQ(CountColour(133, inner, 133, inner + 124, 1), 0);
}

TEST_F(Dialog, ShowsFocusPathAndSelection) {
  EXPECT_EQ(Select("key Esc\n", 1, "sub"), "");
  EXPECT_EQ(Pixel(17, 22), 9);  // the name field has the focus
  EXPECT_EQ(Pixel(17, 42), 1);  // the file list has not
  EXPECT_EQ(Pixel(169, 60), 1);
  EXPECT_GT(CountColour(19, 44, 126, 51, 12), 0);  // DEEP.BMP, the selected row
  EXPECT_GT(CountColour(174, 45, 281, 52, 1), 0);  // D:\SUB in the path label
  EXPECT_GT(CountColour(190, 25, 206, 32, 1), 0);  // "Ok"
}

TEST_F(Dialog, LongTextsShowTheirEnds) {
  fs::create_directories(d_ / "sub" / "deeper" / "verylong");
  const std::string path = "D:\\SUB\\DEEPER\\VERYLONG";
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40 characters
  EXPECT_EQ(Select(Clear() + "type " + typed + "\nkey Esc\n", 1, "sub\\deeper\\verylong"), "");
  EXPECT_TRUE(ShowsText(174, 45, path.substr(path.size() - 12)));
  // Characters 27 to 40 and the cursor mark after them, in the 15th column.
  EXPECT_TRUE(ShowsText(19, 24, typed.substr(26)));
  EXPECT_EQ(CountColour(19 + 9 * 14, 32, 19 + 9 * 14 + 6, 32, 1), 7);
  EXPECT_EQ(CountColour(19, 32, 19 + 9 * 14 - 1, 32, 1), 0);
}

// The caller repaints at once, so the message must wait to be seen: the snap is taken while
// the dialog waits, and the key that ends the wait is taken with it.
TEST_F(Dialog, ListFilesThatCannotBeMadeShowFehler) {
  OverrideSelectorListFolder("D:\\NOSUCH\\");
  EXPECT_EQ(Select("snap fehler.png\nkey Esc\n"), "");
  PngImage shown;
  ASSERT_TRUE(ReadPng((base_ / "fehler.png").string(), shown)) << "the dialog returned without waiting";
  EXPECT_FALSE(KeyPressed());
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(Pixel(19, 24), 12);
  for (int y = 24; y < 32; ++y)
    for (int x = 19; x < 19 + 9 * 7; ++x) EXPECT_EQ(shown.At(x, y) == shown.At(19, 24), Pixel(x, y) == 12);
  EXPECT_GT(CountColour(19, 24, 19 + 9 * 7, 31, 12), 0);
  VgaFillBox(0, 185, 319, 14, 15);
  VgaDrawText("Fehler!", 0, 188, 12);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 63; ++col)
      EXPECT_EQ(Pixel(19 + col, 24 + row) == 12, Pixel(col, 188 + row) == 12);
  EXPECT_EQ(CountColour(19, 44, 126, 168, 1), 0);  // no list was shown
  EXPECT_EQ(CurrentDrive(), 4);
}

// Either mouse button lets the message go as a key does, once it is up again.
TEST_F(Dialog, FehlerGoesWithAKeyOrEitherButton) {
  for (const char* input : {"key Space\n", "down\nwait 20\nup\n", "down right\nwait 20\nup right\n"}) {
    OverrideSelectorListFolder("D:\\NOSUCH\\");
    EXPECT_EQ(Select(std::string("snap fehler.png\n") + input), "") << input;
    EXPECT_TRUE(fs::exists(base_ / "fehler.png")) << "the dialog returned without waiting: " << input;
    fs::remove(base_ / "fehler.png");
    uint16_t x = 0, y = 0;
    bool left = true, right = true;
    MouseState(x, y, left, right);
    EXPECT_FALSE(left || right) << input;
    EXPECT_FALSE(KeyPressed()) << input;
  }
}

// With C: mapped elsewhere the private folder may lie on no drive at all; the list files must
// then not land in the current directory.
TEST_F(Dialog, AListFolderOnNoDriveIsNoReasonToWriteHere) {
  HostSettings settings;
  settings.driveFolders['C' - 'A'] = (base_ / "c").string();
  settings.driveFolders['D' - 'A'] = d_.string();
  fs::create_directories(base_ / "c");
  OverrideSettings(settings);
  DosFilesInit();
  ASSERT_TRUE(SelectDrive(4));
  EXPECT_EQ(Select("key Esc\n"), "");
  if (PrivateListFolder().empty()) {
    EXPECT_GT(CountColour(19, 24, 19 + 9 * 7, 31, 12), 0);  // "Fehler!"
  }
  for (const auto& e : fs::recursive_directory_iterator(base_))
    EXPECT_NE(e.path().filename().string().rfind("~", 0), 0u) << e.path();
}

TEST_F(Dialog, SavingNeverTouchesAHiddenFileOfThatName) {
  Touch(d_ / ".keep", "precious");
  EXPECT_EQ(Select(Clear() + "type .keep\nkey Enter\nkey Esc\n", 0, "", "qvx"), "");
  std::ifstream in(d_ / ".keep");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "precious");
}

// Folders of other users as an ordinary user sees them: one that may be entered but not
// listed (711) and one that cannot be read at all (000).
TEST_F(Dialog, UnreadableFoldersNeitherBlockTheWayNorKeepTheCaller) {
  QV_RUN_AS_ORDINARY_USER();
  fs::create_directories(d_ / "locked" / "Long Folder");
  fs::create_directories(d_ / "locked" / "inner");
  fs::create_directories(d_ / "closed");
  Touch(d_ / "locked" / "inner" / "pic.bmp");
  // The owner's bits of the test's own folders stand for what other users' folders give.
  fs::permissions(d_ / "locked", fs::perms(0311));
  fs::permissions(d_ / "closed", fs::perms::none);
  struct Unlock {
    fs::path locked, closed;
    ~Unlock() {
      fs::permissions(locked, fs::perms::owner_all);
      fs::permissions(closed, fs::perms::owner_all);
    }
  } unlock{d_ / "locked", d_ / "closed"};
  char saved[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
  ASSERT_EQ(0, chdir((d_ / "locked" / "Long Folder").c_str()));
  DosFilesInit();  // the caller's directory below the folder that cannot be listed
  ASSERT_EQ(0, chdir(saved));
  const std::string callers = CurrentDirectory();
  ASSERT_EQ(4, CurrentDrive());
  EXPECT_EQ(Select(Clear() + "type \\locked\\inner\\pic.bmp\nkey Enter\n"), "D:\\LOCKED\\INNER\\PIC.BMP");
  EXPECT_EQ(callers, CurrentDirectory());
  EXPECT_EQ(Select(Clear() + "type \\\nkey Enter\n" + Clear(3) + "type closed\nkey Enter\nkey Esc\n"), "");
  EXPECT_EQ(4, CurrentDrive());
  EXPECT_EQ(callers, CurrentDirectory()) << "the caller's directory comes back";
  // The refused folder leaves the dialog where it was.
  EXPECT_EQ(Select(Clear() + "type \\\nkey Enter\n" + Clear(3) + "type closed\nkey Enter\n" +
                   Clear(6) + "type face.bmp\nkey Enter\n"),
            "D:\\FACE.BMP");
}

// ---- The real program --------------------------------------------------------------------

bool AnyListFileIn(const fs::path& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().filename().string().rfind("~", 0) == 0) return true;
  }
  return false;
}

// Presses a toolbar button the way a hand does: the press and the release a moment apart.
std::string PressButton(int x) {
  return "move " + std::to_string(x) + " 12\nwait 100\ndown\nwait 100\nup\nwait 100\n";
}

// Long, lower-case, non-ASCII and dotted host names, walked by typing, letters and clicks; the
// images are picked by typing and by clicking, the project saved under a new name.
TEST(SelectorInTheProgram, WalksOddFoldersPicksImagesAndSavesAProject) {
  const fs::path pics = fs::path(MakeTempDir()) / "pics";
  const fs::path work = MakeTempDir();
  const fs::path big = pics /
                       "Gro\xC3\x9F"
                       "e Bilder";
  fs::create_directories(big);
  fs::create_directories(pics / "alt.version");
  fs::create_directories(pics / ".versteckt");
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets" / "FACE.BMP", big / "gesicht nummer eins.bmp");
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets" / "CAT.BMP", big / "katze.bmp");
  std::string script = PressButton(165) + Clear() +
                       "type d:\\\n"
                       "key Enter\n"         // D:\, all files
                       "key Tab\nkey Tab\n"  // the directory list
                       "type g\n"            // the first record from G on: the long folder
                       "key Enter\n"
                       "snap walk.png\n"
                       "key Tab\n" +
                       Clear(3) + "type katze.bmp\nkey Enter\n" +  // image 1 typed
                       // The next dialogs start on the caller's drive C:; D: keeps its own directory.
                       Clear() + "type d:\nkey Enter\n" + Click(40, 46) +
                       Click(40, 46) +  // image 2 clicked twice: the long name
                       PressButton(132) + Clear() + "type d:paar.qvx\nkey Enter\nwait 500\n";
  RunResult r = RunQvelor(script, {}, {{"QVELOR_DRIVE_D", pics.string()}}, work.string());
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("script ended"), std::string::npos) << r.err;
  ASSERT_TRUE(fs::exists(big / "paar.qvx"));
  std::ifstream project(big / "paar.qvx", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(project)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("\\KATZE.BMP"), std::string::npos);
  EXPECT_NE(bytes.find("\\GES~GM5N.BMP"), std::string::npos);
  EXPECT_FALSE(AnyListFileIn(pics));
  EXPECT_FALSE(AnyListFileIn(work));
  for (const char* name : {"~flist1.$$$", "~flist2.$$$", "~dlist1.$$$", "~dlist2.$$$"})
    EXPECT_FALSE(fs::exists(fs::path(QVELOR_BINARY).parent_path() / name)) << name;
  PngImage walk;
  ASSERT_TRUE(ReadPng((work / "walk.png").string(), walk));
  ASSERT_EQ(walk.width, 320);
  ASSERT_EQ(walk.height, 200);
  // The directory list has the focus after entering a folder; its first file row is selected.
  const Rgb focusFrame = walk.At(169, 60);
  EXPECT_NE(focusFrame, walk.At(17, 42));
  EXPECT_EQ(walk.At(17, 42), walk.At(17, 22));
}

// The program started in a folder of its own that it may not write (mode 0555, which root
// overrides, so files planted under the list files' names show whether it wrote there anyway),
// its second image on a drive mapped to another such folder: it still lists, picks and saves
// elsewhere.
TEST(SelectorInTheProgram, StartedFromAReadOnlyFolderListsAndPicks) {
  const fs::path base = MakeTempDir();
  const fs::path prog = base / "prog";
  const fs::path pics = base / "pics";
  const fs::path work = base / "work";
  for (const fs::path& dir : {prog, pics, work}) fs::create_directories(dir);
  fs::copy_file(QVELOR_BINARY, prog / "qvelor");
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets" / "CAT.BMP", prog / "CAT.BMP");
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets" / "FACE.BMP", pics / "x.bmp");
  const char* listNames[] = {"~flist1.$$$", "~flist2.$$$", "~dlist1.$$$", "~dlist2.$$$"};
  for (const char* name : listNames) Touch(prog / name, "planted");
  fs::permissions(pics / "x.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(prog, readOnlyFolder);
  fs::permissions(pics, readOnlyFolder);
  std::ofstream(work / "script.txt") << PressButton(165) << Click(40, 46) << Click(40, 46)  // CAT.BMP
                                     << Clear() << "type d:x.bmp\nkey Enter\n"
                                     << PressButton(132) << Clear() << "type e:paar.qvx\nkey Enter\nwait 500\n";
  RunResult r = RunCommand({(prog / "qvelor").string()},
                           {{"QVELOR_SCRIPT", (work / "script.txt").string()},
                            {"QVELOR_DRIVE_D", pics.string()},
                            {"QVELOR_DRIVE_E", work.string()},
                            {"DISPLAY", ""},
                            {"WAYLAND_DISPLAY", ""}},
                           prog.string());
  for (const fs::path& dir : {prog, pics}) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_NE(r.err.find("script ended"), std::string::npos) << r.err;
  std::ifstream project(work / "paar.qvx", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(project)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("\\CAT.BMP"), std::string::npos) << "image 1 picked from the program's folder";
  EXPECT_NE(bytes.find("D:\\X.BMP"), std::string::npos) << "image 2 typed on the read-only drive";
  for (const char* name : listNames) {
    std::ifstream planted(prog / name);
    std::string content;
    planted >> content;
    EXPECT_EQ(content, "planted") << name;
  }
  EXPECT_FALSE(AnyListFileIn(pics));
  EXPECT_FALSE(AnyListFileIn(work));
}

}  // namespace
