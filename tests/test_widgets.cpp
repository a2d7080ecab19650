// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/screen/screen_state.h"
#include "tests/app_screen_helpers.h"
#include "ui/widgets.h"

using namespace apptest;

namespace {

// Where every caller opens the input dialogs on the 640 x 480 screen.
constexpr int DialogX = 150, DialogY = 230, DialogW = 340, DialogH = 50;
// "Ok" is strictly inside 370 < x < 408 and 255 < y < 273; "Cancel" 420 < x < 480.

// Keys in a script reach the dialog only after this first reading of the mouse; a key that
// is already waiting when the dialog opens is thrown away as typed ahead.
const std::string Opened = "move 320 400\n";

// One dialog run: the script feeds keys and mouse, and beeps is the exact number of error beeps
// expected.
struct NumberCase {
  const char* name;
  const char* script;
  int16_t result;
  int beeps;
  // When set, the script runs without Opened in front, so its first key is already waiting when
  // the dialog opens.
  bool typedAhead = false;
};

// Like NumberCase, with the longest text allowed and the text the field starts with.
struct TextCase {
  const char* name;
  const char* script;
  int maxLength;
  const char* initial;
  const char* result;
  int beeps;
};

// Used to find ink: text is drawn in black on grey or white, so one black pixel in the area is
// enough to tell that something was written there.
bool AnyBlackIn(int x, int y, int w, int h) {
  for (const Rgb& p : LiveRegion(x, y, w, h)) {
    if (p == Rgb{0, 0, 0}) return true;
  }
  return false;
}

}  // namespace

TEST(AskNumber, KeysAndClicks) {
  // The buffer holds four digits, so "12345" gives 1234 without a beep. An empty buffer is treated
  // in two ways: Enter is ignored silently, a click on Ok beeps. The corner clicks hit the
  // outermost pixels that still count, and the five outline clicks lie one pixel further out,
  // hence five beeps.
  const NumberCase cases[] = {
      {"digits and Enter", "type 42\nkey Enter\n", 42, 0},
      {"leading zeros", "type 0000\nkey Enter\n", 0, 0},
      {"a fifth digit is ignored", "type 12345\nkey Enter\n", 1234, 0},
      {"Esc after digits", "type 12\nkey Esc\n", -1, 0},
      {"Enter on an empty buffer does nothing", "key Enter\ntype 7\nkey Enter\n", 7, 0},
      {"Backspace, also on an empty buffer", "key Backspace\ntype 98\nkey Backspace\nkey Enter\n", 9, 0},
      {"letters beep", "type a\ntype 5\nkey Enter\n", 5, 1},
      {"cursor and function keys beep", "key Up\nkey F1\nkey PgDn\ntype 3\nkey Enter\n", 3, 3},
      {"key typed before the dialog is swallowed", "type 5\nmove 320 400\ntype 6\nkey Enter\n", 6, 0, true},
      {"click inside Ok", "type 77\nclick 380 260\n", 77, 0},
      {"click inside Ok, corner", "type 8\nclick 371 256\n", 8, 0},
      {"click inside Ok with an empty buffer beeps", "click 380 260\ntype 1\nkey Enter\n", 1, 1},
      {"click inside Cancel", "type 12\nclick 450 260\n", -1, 0},
      {"click inside Cancel, corner", "click 479 272\n", -1, 0},
      {"clicks on the outlines beep", "type 4\nclick 370 260\nclick 380 255\nclick 408 260\nclick 420 260\nclick 450 273\nkey Enter\n", 4, 5},
      {"a press seen by the pointer's first reading counts", "move 380 260\ntype 5\ndown\nup\n", 5, 0},
      {"click outside beeps", "type 4\nclick 10 10\nclick 300 260\nkey Enter\n", 4, 2},
  };
  for (const NumberCase& c : cases) {
    // Each case starts on a new work screen, and its expected beeps are its own: cases with 0
    // follow cases that beeped.
    StartWorkScreen((c.typedAhead ? "" : Opened) + c.script);
    // The last argument, -1, is what the Esc and Cancel cases get back; no typed number can equal
    // it, since digits give no minus sign.
    int16_t result = AskNumber("Anzahl", DialogX, DialogY, DialogW, DialogH, -1);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(ErrorBeeps(), c.beeps) << c.name;
  }
}

TEST(AskText, KeysAndClicks) {
  // With a limit of 6, "FRAME" loses two letters to become "FRA", takes x, _ and - to reach
  // "FRAx_-", and drops the 9 silently. A character of the wrong kind beeps instead: in "a.b c"
  // the dot and the space give two beeps. Esc and Cancel return the initial text, not the edited
  // one.
  const TextCase cases[] = {
      {"Enter keeps the initial text", "key Enter\n", 6, "FRAME", "FRAME", 0},
      {"edited and Enter", "key Backspace\nkey Backspace\ntype x_-9\nkey Enter\n", 6, "FRAME", "FRAx_-", 0},
      {"a full buffer ignores characters silently", "type 12\nkey Enter\n", 6, "FRAME", "FRAME1", 0},
      {"Esc returns the initial text after editing", "key Backspace\ntype QQ\nkey Esc\n", 6, "FRAME", "FRAME", 0},
      {"other characters beep", "type a.b c\nkey Enter\n", 8, "", "abc", 2},
      {"Enter on an empty buffer does nothing", "key Enter\ntype q\nkey Enter\n", 8, "", "q", 0},
      {"click inside Ok", "type Z\nclick 380 260\n", 8, "A", "AZ", 0},
      {"click inside Ok with an empty buffer beeps", "click 380 260\nkey Esc\n", 8, "", "", 1},
      {"click inside Cancel", "type Z\nclick 450 260\n", 8, "A", "A", 0},
      {"click on the outline of Cancel beeps", "click 480 260\nkey Enter\n", 8, "A", "A", 1},
      {"a cursor key beeps", "key Left\nkey Enter\n", 8, "A", "A", 1},
  };
  for (const TextCase& c : cases) {
    StartWorkScreen(Opened + c.script);
    std::string result = AskText("Name", DialogX, DialogY, DialogW, DialogH, c.maxLength, c.initial);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(ErrorBeeps(), c.beeps) << c.name;
  }
}

TEST(AskNumber, DrawsItsWindowFieldAndButtons) {
  // The call blocks until the dialog closes, so the picture must be taken from within the script:
  // wait for the drawing, snap, then Esc to end the call.
  std::string dir = StartWorkScreen("wait 5\nsnap dialog.png\nkey Esc\n");
  AskNumber("Anzahl", DialogX, DialogY, DialogW, DialogH, -1);
  PngImage png = Snap(dir + "/dialog.png");
  // A failed picture ends the test here, before pixels are read from it.
  ASSERT_EQ(png.width, 640);
  const Rgb black{0, 0, 0}, white{255, 255, 255}, face{191, 191, 191}, shadow{100, 100, 100};
  struct Probe {
    int x, y;
    Rgb colour;
  };
  // The entry frame runs from x + 10 to x + 60, which is 8 * 4 + 18 = 50 further, for the four
  // digits. The last two probes are at x = 371 and 421, y = 256, one pixel inside the outlines at
  // 370 and 420 that the click cases use.
  const Probe probes[] = {
      {DialogX, DialogY, face},                      // the outer ring keeps the face grey
      {DialogX + 1, DialogY + 1, white},             // highlight
      {DialogX + DialogW - 2, DialogY + 20, shadow}, // shadow
      {DialogX + 10, DialogY + 24, black},           // entry frame, top left
      {DialogX + 60, DialogY + 44, black},           // and bottom right
      {DialogX + 61, DialogY + 44, face},
      {DialogX + 11, DialogY + 25, white},           // empty field
      {DialogX + 59, DialogY + 43, white},
      {DialogX + DialogW - 119, DialogY + 26, white},  // highlight of "Ok"
      {DialogX + DialogW - 69, DialogY + 26, white},   // highlight of "Cancel"
  };
  for (const Probe& p : probes) EXPECT_EQ(png.At(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

TEST(AskText, FieldWidthFollowsTheMaximumLength) {
  std::string dir = StartWorkScreen("wait 5\nsnap dialog.png\nkey Esc\n");
  // The initial text is shorter than the limit of 6, so a field sized by its content would come
  // out narrower. It also stays clear of the probed right edge.
  AskText("Name", DialogX, DialogY, DialogW, DialogH, 6, "AB");
  PngImage png = Snap(dir + "/dialog.png");
  ASSERT_EQ(png.width, 640);
  // Frame from x + 10 to x + 10 + 8 * 6 + 18, interior from x + 11, 8 * 6 + 17 wide.
  EXPECT_EQ(png.At(DialogX + 76, DialogY + 30), (Rgb{0, 0, 0}));
  EXPECT_EQ(png.At(DialogX + 75, DialogY + 30), (Rgb{255, 255, 255}));
  EXPECT_EQ(png.At(DialogX + 77, DialogY + 30), (Rgb{191, 191, 191}));
}

TEST(Widgets, DrawTextStartsOneCellRightOfItsPosition) {
  StartWorkScreen("");
  DrawText("II", 100, 100);
  // With x = 100 the two cells cover 108 to 115 and 116 to 123, rows 100 to 115. The empty areas
  // end at column 107, begin at 124 and begin at row 116, so a shift by a whole cell is caught.
  EXPECT_FALSE(AnyBlackIn(90, 95, 18, 30));
  EXPECT_TRUE(AnyBlackIn(108, 100, 8, 16));
  EXPECT_TRUE(AnyBlackIn(116, 100, 8, 16));
  EXPECT_FALSE(AnyBlackIn(124, 95, 20, 30));
  EXPECT_FALSE(AnyBlackIn(100, 116, 40, 10));
}

TEST(Widgets, DrawButtonCentresItsCaption) {
  StartWorkScreen("");
  DrawButton("Ok", 200, 200, 38, 18);
  // From outside in: a ring in the face grey, then white at the top and left and dark grey at the
  // bottom and right. The far corner is x + w - 1 = 237, y + h - 1 = 217.
  EXPECT_EQ(LivePixel(200, 200), (Rgb{191, 191, 191}));
  EXPECT_EQ(LivePixel(201, 201), (Rgb{255, 255, 255}));
  EXPECT_EQ(LivePixel(201, 216), (Rgb{100, 100, 100}));
  EXPECT_EQ(LivePixel(236, 205), (Rgb{100, 100, 100}));
  EXPECT_EQ(LivePixel(237, 217), (Rgb{191, 191, 191}));
  // The caption's cells: x + w div 2 - 4 * 2 - 8 + 8 = 211 ... 226, y + h div 2 - 8 = 201 ... 216.
  EXPECT_TRUE(AnyBlackIn(211, 201, 16, 16));
  // The strips on both sides of the caption, columns 202 to 210 and 227 to 235, are nine pixels
  // wide each and must stay free of ink.
  EXPECT_FALSE(AnyBlackIn(202, 202, 9, 14));
  EXPECT_FALSE(AnyBlackIn(227, 202, 9, 14));
}

TEST(Widgets, ShowStatusWipesThePreviousText) {
  StartWorkScreen("");
  ShowStatus("Ein langer Text im Status");
  // The length is kept in characters, so that the next call can know how much to wipe.
  EXPECT_EQ(App.statusLength, 25);
  ShowStatus("Kurz");
  EXPECT_EQ(App.statusLength, 4);
  EXPECT_TRUE(AnyBlackIn(13, 462, 32, 16));
  // "Kurz" ends at 13 + 4 * 8 = 45. The first text reached 13 + 25 * 8 = 213, so its remains would
  // show in this area.
  EXPECT_FALSE(AnyBlackIn(45, 461, 400, 19));
  // An empty text still wipes the old one, leaving the whole status line without ink.
  ShowStatus("");
  EXPECT_EQ(App.statusLength, 0);
  EXPECT_FALSE(AnyBlackIn(0, 461, 640, 19));
}

TEST(Widgets, PointerIsRemovedWithoutTrace) {
  StartWorkScreen("move 100 200\nwait 5\nmove 103 210\nwait 5\n");
  // The area is read before the pointer is drawn and is large enough for both of its positions,
  // (100, 200) and (103, 210).
  const std::vector<Rgb> before = LiveRegion(90, 190, 30, 40);
  ShowPointer();
  EXPECT_EQ(App.drawnPointerX, 100);
  EXPECT_EQ(App.drawnPointerY, 200);
  EXPECT_NE(LiveRegion(90, 190, 30, 40), before);
  // An unmoved pointer is not drawn again.
  const uint64_t changes = Screen().changes;
  // The change counter shows more than a comparison of pixels would: erasing and redrawing in the
  // same place leaves an equal picture but raises the counter.
  TrackPointer();
  EXPECT_EQ(Screen().changes, changes);
  while (App.pointerY != 210) TrackPointer();
  // The scripted move arrives only after some readings, so the loop tracks until it is seen. By
  // then the drawn position must have followed.
  EXPECT_EQ(App.drawnPointerX, 103);
  EXPECT_EQ(App.drawnPointerY, 210);
  HidePointer();
  // Equality with the first picture covers both places: the background under the old position was
  // put back on the move, that under the new one by HidePointer.
  EXPECT_EQ(LiveRegion(90, 190, 30, 40), before);
}

TEST(Widgets, ReadMouseGivesPixels) {
  // The bottom right pixel of the screen: a position rounded to text cells or scaled to another
  // resolution would not come out as 639, 479.
  StartWorkScreen("move 639 479\ndown\n");
  ReadMouse();
  EXPECT_EQ(App.pointerX, 639);
  EXPECT_EQ(App.pointerY, 479);
  while (!App.leftButton) ReadMouse();
  // The loop ends once the scripted press is read. The right button must still be up, so the two
  // are not mixed.
  EXPECT_FALSE(App.rightButton);
}
