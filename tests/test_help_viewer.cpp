// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t Up = 0x48, PageUp = 0x49, Down = 0x50, PageDown = 0x51;

struct ScrollCase {
  const char* what;
  uint32_t lines;
  uint32_t top;
  std::vector<uint8_t> keys;
  std::vector<uint32_t> tops;  // after each key
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.what; }

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, KeepsTheTopLineInsideTheFile) {
  const ScrollCase& c = GetParam();
  uint32_t top = c.top;
  for (size_t i = 0; i < c.keys.size(); ++i) {
    EXPECT_TRUE(ScrollHelp(c.keys[i], c.lines, top)) << c.what;
    EXPECT_EQ(top, c.tops[i]) << c.what << ", key " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollTest,
    ::testing::Values(
        ScrollCase{"40 lines: Page Down", 40, 0, {PageDown, PageDown, PageDown, PageDown}, {10, 20, 25, 25}},
        ScrollCase{"40 lines: Page Up", 40, 25, {PageUp, PageUp, PageUp, PageUp}, {15, 5, 0, 0}},
        ScrollCase{"40 lines: Down stops at 25", 40, 24, {Down, Down}, {25, 25}},
        ScrollCase{"40 lines: Up stops at 0", 40, 1, {Up, Up}, {0, 0}},
        ScrollCase{"8 lines do not scroll", 8, 0, {Down, PageDown, Up, PageUp}, {0, 0, 0, 0}},
        ScrollCase{"15 lines fill one page exactly", 15, 0, {Down, PageDown}, {0, 0}},
        ScrollCase{"16 lines scroll by one", 16, 0, {Down, Down, PageDown}, {1, 1, 1}},
        ScrollCase{"no carriage return at all", 0, 0, {Down, PageDown}, {0, 0}},
        // A 16-bit top line would wrap past 65535.
        ScrollCase{"70000 lines", 70000, 65530, {PageDown, Down, PageDown, PageDown}, {65540, 65541, 65551, 65561}},
        ScrollCase{"70000 lines: the last page", 70000, 69980, {PageDown, Down}, {69985, 69985}}));

TEST(Scroll, EveryOtherKeyCloses) {
  for (uint8_t scan : {uint8_t{0x1C}, uint8_t{0x01}, uint8_t{0x1E}, uint8_t{0x4B}, uint8_t{0x4D}, uint8_t{0x47},
                       uint8_t{0x4F}, uint8_t{0x00}}) {
    uint32_t top = 3;
    EXPECT_FALSE(ScrollHelp(scan, 40, top)) << int{scan};
    EXPECT_EQ(top, 3u);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The viewer on the headless backend, with help files of our own. On a 640 x 480 screen the
// panel is at (72, 104) and the text area at (80, 128), 480 x 240 pixels.

#include <string>

#include "app/app_state.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "tests/ui_fixture.h"
#include "ui/widgets.h"

namespace {

using namespace ui_test;

constexpr int TextX = 80, TextY = 128;

// Line n (from 0) is n + 1 letters long, so the length of a row tells which line it shows.
std::string CountedLines(int lines) {
  std::string text;
  for (int n = 0; n < lines; ++n) text += std::string(static_cast<size_t>(n % 60 + 1), 'X') + "\r\n";
  return text;
}

std::string HelpFileWith(const std::string& text) {
  static const fs::path folder = NewTempFolder();
  static int files = 0;
  const fs::path path = folder / ("help" + std::to_string(++files) + ".txt");
  WriteHostFile(path, text);
  return DosPathFromHost(path.string());
}

bool CellInked(int x, int y) {
  for (int row = y; row < y + 16; ++row)
    for (int col = x; col < x + 8; ++col)
      if (PixelAt(col, row) == Colour{0, 0, 0}) return true;
  return false;
}

// The characters drawn in one row of the text area, counted up to the first empty cell.
int CellsInRow(int row, int maxCells = 60) {
  int n = 0;
  while (n < maxCells && CellInked(TextX + 8 * n, TextY + 16 * row)) ++n;
  return n;
}

std::string Repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

struct ViewCase {
  const char* what;
  int lines;
  std::string keys;  // script lines before the closing Esc
  int top;           // the first line shown when the viewer closes
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.what; }

class HelpViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(HelpViewTest, ScrollsThroughTheFile) {
  const ViewCase& c = GetParam();
  StartScreen(c.keys + "key Esc\n");
  App.helpFilePath = HelpFileWith(CountedLines(c.lines));
  HelpCommand();
  EXPECT_EQ(CellsInRow(0), c.top + 1);
  EXPECT_EQ(CellsInRow(std::min(14, c.lines - 1 - c.top)), std::min(c.lines, c.top + 15));
  EXPECT_TRUE(App.redrawRequested);
  EXPECT_EQ(BeepCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpViewTest,
    ::testing::Values(ViewCase{"40 lines at the start", 40, "", 0},
                      ViewCase{"40 lines: Page Down three times", 40, "key PgDn\nkey PgDn\nkey PgDn\n", 25},
                      ViewCase{"40 lines: then Page Up", 40, "key PgDn\nkey PgDn\nkey PgDn\nkey PgUp\n", 15},
                      ViewCase{"40 lines: Down thirty times", 40, Repeated("key Down\n", 30), 25},
                      ViewCase{"40 lines: Up after Down", 40, "key Down\nkey Down\nkey Up\n", 1},
                      ViewCase{"the keypad scrolls by the same scan codes", 40,
                               "key kp3\nkey kp3\nkey kp2\nkey kp9\nkey kp8\n", 10},
                      ViewCase{"the right button does nothing", 40, "click 300 300 right\nkey Down\n", 1},
                      ViewCase{"8 lines do not scroll", 8, "key Down\nkey PgDn\n", 0}));

// A file of several thousand bytes, nearly all of them carriage returns: a byte lost or read
// twice where one read of the file ends and the next begins changes the line count and moves
// every page after it.
TEST(HelpCommand, ALargeFileKeepsEveryByteAcrossItsReads) {
  constexpr uint32_t BareLines = 9000;
  std::string text(BareLines, '\r');
  for (int n = 1; n <= 15; ++n) text += std::string(static_cast<size_t>(n), 'X') + "\r\n";
  StartScreen("");
  HelpView view;
  ASSERT_TRUE(OpenFileReadOnly(view.handle, HelpFileWith(text)));
  view.textX = TextX;
  view.textY = TextY;
  EXPECT_EQ(CountHelpLines(view.handle), BareLines + 15);
  for (uint32_t top : {BareLines, BareLines - 1}) {
    SCOPED_TRACE(top);
    view.top = top;
    ShowHelpPage(view);
    const int shift = static_cast<int>(BareLines - top);
    for (int row = 0; row < 15; ++row) EXPECT_EQ(CellsInRow(row), std::max(0, row + 1 - shift)) << "row " << row;
  }
  CloseFile(view.handle);
}

TEST(HelpCommand, AMissingFileOnlyBeeps) {
  StartScreen("key Esc\n");
  App.helpFilePath = DosPathFromHost((NewTempFolder() / "none.txt").string());
  const std::vector<uint32_t> before = Screen().trueColor;
  HelpCommand();
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_FALSE(App.redrawRequested);
  EXPECT_TRUE(Screen().trueColor == before);
}

TEST(HelpCommand, EnterALetterOrALeftClickClose) {
  for (const char* closing : {"key Enter\n", "key a\n", "click 300 300\n"}) {
    SCOPED_TRACE(closing);
    StartScreen(std::string("key Down\n") + closing + "key Down\n");
    App.helpFilePath = HelpFileWith(CountedLines(40));
    HelpCommand();
    EXPECT_EQ(CellsInRow(0), 2) << "closed after one Down";
  }
}

// Long lines are cut at the text area's edge; line feeds, tabs and other control bytes take
// no cell; a file without carriage returns is one row and does not scroll.
TEST(HelpCommand, LinesAreCutAtTheTextAreaAndControlBytesIgnored) {
  StartScreen("key Down\nkey PgDn\nkey Esc\n");
  App.helpFilePath = HelpFileWith(std::string(70, 'X') + "\tX\x01" + std::string(10, 'X'));
  HelpCommand();
  EXPECT_EQ(CellsInRow(0, 80), 60);
  // Between the text area and the panel's shadow line only the panel's grey.
  for (int x = TextX + 480; x < 72 + 496 - 2; ++x)
    for (int y = TextY; y < TextY + 16; ++y) ASSERT_EQ(PixelAt(x, y), (Colour{191, 191, 191})) << x;
  EXPECT_EQ(CellsInRow(1), 0);
}

TEST(HelpCommand, TheLastLineNeedsNoCarriageReturn) {
  StartScreen("key Esc\n");
  App.helpFilePath = HelpFileWith("X\r\nXX\r\nXXX");
  HelpCommand();
  EXPECT_EQ(CellsInRow(0), 1);
  EXPECT_EQ(CellsInRow(1), 2);
  EXPECT_EQ(CellsInRow(2), 3);
}

TEST(HelpCommand, OnTheLargeScreenThePanelIsCentred) {
  StartScreen("key Esc\n", 800, 600);
  App.helpFilePath = HelpFileWith(CountedLines(3));
  HelpCommand();
  EXPECT_EQ(PixelAt(153, 165), (Colour{255, 255, 255})) << "the panel's highlight at (152, 164) + 1";
  EXPECT_TRUE(CellInked(160, 188));
  EXPECT_FALSE(CellInked(168, 188));
  EXPECT_TRUE(CellInked(168, 188 + 16));
}

TEST(HelpCommand, ShowsTheProgramsOwnHelpText) {
  StartScreen("key Esc\n");
  App.helpFilePath = DosPathFromHost(std::string(QV_SOURCE_DIR) + "/assets/qvelor.txt");
  HelpCommand();
  EXPECT_EQ(BeepCount(), 0);
  int inked = 0;
  for (int cell = 0; cell < 60; ++cell) inked += CellInked(TextX + 8 * cell, TextY);
  EXPECT_GT(inked, 20);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The real program with its own help text beside it.

namespace {

using namespace ui_test;

TEST(HelpScreen, OpensOverTheWorkspaceAndClosesIntoARebuild) {
  const std::string folder = MakeTempDir();
  const RunResult run = RunQvelor(
      "click 620 12\nwait 50\nkey PgDn\nsnap help.png\nkey Esc\nmove 300 300\nsnap after.png\nclick 15 12\nclick 290 250\n",
      {}, {}, folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("tone 1000"), std::string::npos) << "the help file was found";
  PngImage help, after;
  ASSERT_TRUE(ReadPng(folder + "/help.png", help));
  ASSERT_TRUE(ReadPng(folder + "/after.png", after));
  EXPECT_EQ(help.At(75, 108), (Rgb{191, 191, 191}));
  EXPECT_EQ(help.At(300, 120), (Rgb{0, 0, 0})) << "the line under the heading";
  int inkedRows = 0;
  for (int row = 0; row < 15; ++row) {
    bool inked = false;
    for (int y = 128 + 16 * row; y < 144 + 16 * row && !inked; ++y)
      for (int x = 80; x < 560 && !inked; ++x) inked = help.At(x, y) == Rgb{0, 0, 0};
    inkedRows += inked;
  }
  EXPECT_GE(inkedRows, 10);
  EXPECT_EQ(after.At(300, 200), (Rgb{240, 255, 255}));
}

}  // namespace
