// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app_state.h"
#include "app/toolbar_buttons.h"
#include "app/toolbar.h"
#include "platform/cp437.h"
#include "tests/app_screen_helpers.h"

namespace {

struct Situation {
  const char* name;
  bool image;
  int points;
  bool modified;
  bool computed;
  int32_t xmsKb;
  std::set<int> available;
};

void Arrange(const Situation& s) {
  App = AppState{};
  if (s.image) {
    App.images[1].fileName = "C:\\A.BMP";
    App.images[2].fileName = "C:\\B.BMP";
    App.imageWidth = 64;
    App.imageHeight = 64;
  }
  App.pointCount = static_cast<uint16_t>(s.points);
  App.projectModified = s.modified;
  App.framesComputed = s.computed;
  App.xmsKb = s.xmsKb;
}

}  // namespace

// A 64 x 64 pair with 8 frames takes 6 * 64 * 64 + 8 * 4 * 64 * 64 = 155648 bytes, 152 KB.
TEST(Toolbar, AvailabilityFollowsTheState) {
  const Situation cases[] = {
      {"fresh program", false, 0, false, false, 131072, {1, 2, 3, 6, 15}},
      {"image pair", true, 0, false, false, 131072, {1, 2, 3, 5, 6, 9, 13, 14, 15}},
      {"pair and points", true, 3, false, false, 131072, {1, 2, 3, 5, 6, 9, 10, 11, 13, 14, 15}},
      {"points without images", false, 3, false, false, 131072, {1, 2, 3, 6, 15}},
      {"modified", false, 0, true, false, 131072, {1, 2, 3, 4, 6, 15}},
      {"computed", true, 3, true, true, 131072, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"sequence just fits", true, 1, false, false, 152, {1, 2, 3, 5, 6, 9, 10, 11, 13, 14, 15}},
      {"sequence one KB too large", true, 1, false, false, 151, {1, 2, 3, 5, 6, 9, 10, 13, 14, 15}},
  };
  for (const Situation& s : cases) {
    Arrange(s);
    RefreshAvailability();
    for (int k = 1; k <= 15; ++k) EXPECT_EQ(App.available[k], s.available.count(k) == 1) << s.name << ", command " << k;
  }
}

TEST(Toolbar, FitOfTheSequenceCountsFramesOfTheDividedSize) {
  struct Case {
    int frameCount;
    int scale;
    int32_t xmsKb;
    bool fits;
  };
  // 64 x 64, divided by 2: 24576 bytes of images and 4 * 32 * 32 = 4096 bytes per frame.
  const Case cases[] = {
      {8, 2, 56, true},      // 24576 + 32768 = 57344 bytes = 56 KB exactly
      {8, 2, 55, false},
      {100, 1, 1624, true},  // 24576 + 100 * 16384 = 1662976 bytes = 1624 KB exactly
      {100, 1, 1623, false},
  };
  for (const Case& c : cases) {
    Arrange({"", true, 1, false, false, c.xmsKb, {}});
    App.frameCount = static_cast<uint8_t>(c.frameCount);
    App.displayScale = static_cast<uint8_t>(c.scale);
    RefreshAvailability();
    EXPECT_EQ(App.available[11], c.fits) << c.frameCount << " frames, scale " << c.scale << ", " << c.xmsKb << " KB";
    EXPECT_TRUE(App.available[10]);
  }
}

TEST(Toolbar, FrameSizeFollowsTheDivisor) {
  struct Case {
    int scale, width, height, frameWidth, frameHeight;
  };
  const Case cases[] = {{0, 320, 241, 320, 241}, {1, 320, 241, 320, 241}, {2, 320, 241, 160, 120}, {3, 320, 241, 106, 80}};
  for (const Case& c : cases) {
    App = AppState{};
    App.displayScale = static_cast<uint8_t>(c.scale);
    App.imageWidth = c.width;
    App.imageHeight = c.height;
    RefreshAvailability();
    EXPECT_EQ(App.frameWidth, c.frameWidth) << "scale " << c.scale;
    EXPECT_EQ(App.frameHeight, c.frameHeight) << "scale " << c.scale;
  }
}

// The interaction itself, on a work screen in this process. Every script ends with a click on
// button 4, which a fresh project cannot save: the refusal ends the interaction without
// running any command, and its beep shows that the click counted.
namespace {

using namespace apptest;

const char* const EndWithRefusal = "click 100 25\n";

std::vector<Rgb> ButtonFace(const PngImage& png, int k) { return PngRegion(png, App.buttonX[k], 1, 26, 24); }

// Rows 1 ... 24 of button k drawn in the state; the pointer scripts keep the arrow below them.
std::vector<Rgb> ReferenceButton(int k, int state) {
  DrawButtonState(k, state);
  return LiveRegion(App.buttonX[k], 1, 26, 24);
}

std::string Refused() { return Cp437("Funktion momentan nicht verfügbar!"); }

}  // namespace

TEST(ToolbarInteraction, HoverLightsTheButtonAndNamesTheCommand) {
  std::string dir = StartWorkScreen(std::string("move 118 25\nwait 10\nsnap on4.png\n") +
                                    "move 93 25\nwait 10\nsnap gap.png\n"
                                    "move 90 25\nwait 10\nsnap on3.png\n"
                                    "move 90 200\nwait 10\nsnap below.png\n" +
                                    EndWithRefusal);
  ToolbarInteraction();
  PngImage on3 = Snap(dir + "/on3.png"), on4 = Snap(dir + "/on4.png"), gap = Snap(dir + "/gap.png"),
           below = Snap(dir + "/below.png");
  EXPECT_EQ(ErrorBeeps(), 1);
  EXPECT_TRUE(SameRegion(LiveRegion(0, 461, 640, 19), ReferenceStatus(Refused())));
  EXPECT_TRUE(SameRegion(StatusOf(on4), ReferenceStatus("Speichere Projekt")));  // named, though unavailable
  EXPECT_TRUE(SameRegion(ButtonFace(on4, 4), ReferenceButton(4, 3)));
  EXPECT_TRUE(SameRegion(StatusOf(gap), ReferenceStatus(Cp437("Bitte wählen"))));
  EXPECT_TRUE(SameRegion(StatusOf(on3), ReferenceStatus("Lade Projekt")));
  EXPECT_TRUE(SameRegion(ButtonFace(on3, 3), ReferenceButton(3, 1)));
  EXPECT_TRUE(SameRegion(StatusOf(below), ReferenceStatus(" ")));
  EXPECT_TRUE(SameRegion(ButtonFace(below, 3), ReferenceButton(3, 0)));
}

// Leaving an unavailable button downwards keeps its name: only an available one is let go.
TEST(ToolbarInteraction, HoverOnAnUnavailableButtonStays) {
  std::string dir = StartWorkScreen(std::string("move 118 25\nwait 10\nmove 118 200\nwait 10\nsnap below.png\n") +
                                    EndWithRefusal);
  ToolbarInteraction();
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/below.png")), ReferenceStatus("Speichere Projekt")));
}

TEST(ToolbarInteraction, PressFollowsThePointerAndTheReleaseDecides) {
  // Pressed on 3, slid over 2 to 4 and released there: the click is on 4.
  std::string dir = StartWorkScreen(
      "move 90 25\ndown\nwait 10\nsnap pressed3.png\n"
      "move 62 25\nwait 10\nsnap pressed2.png\n"
      "move 118 25\nwait 10\nsnap over4.png\nup\n");
  ToolbarInteraction();
  PngImage pressed3 = Snap(dir + "/pressed3.png"), pressed2 = Snap(dir + "/pressed2.png"),
           over4 = Snap(dir + "/over4.png");
  EXPECT_EQ(ErrorBeeps(), 1);
  EXPECT_TRUE(SameRegion(LiveRegion(0, 461, 640, 19), ReferenceStatus(Refused())));
  EXPECT_TRUE(SameRegion(ButtonFace(pressed3, 3), ReferenceButton(3, 2)));
  EXPECT_TRUE(SameRegion(ButtonFace(pressed2, 2), ReferenceButton(2, 2)));
  EXPECT_TRUE(SameRegion(ButtonFace(pressed2, 3), ReferenceButton(3, 0)));
  EXPECT_TRUE(SameRegion(ButtonFace(over4, 2), ReferenceButton(2, 0)));
  EXPECT_TRUE(SameRegion(ButtonFace(over4, 4), ReferenceButton(4, 3)));  // an unavailable button is never drawn pressed
  EXPECT_TRUE(SameRegion(LiveRegion(App.buttonX[4], 1, 26, 24), ReferenceButton(4, 3)));
}

TEST(ToolbarInteraction, ReleaseAwayFromThePressedButtonCancels) {
  struct Case {
    const char* name;
    const char* release;
  };
  const Case cases[] = {
      {"in the gap between two buttons", "move 93 25\nup\n"},
      {"below the toolbar strip", "move 90 100\nup\n"},
      {"on the toolbar edge", "move 90 28\nup\n"},
      {"above the buttons", "move 90 0\nup\n"},
  };
  for (const Case& c : cases) {
    StartWorkScreen(std::string("move 90 25\ndown\n") + c.release + EndWithRefusal);
    ToolbarInteraction();
    EXPECT_EQ(ErrorBeeps(), 1) << c.name;  // command 3 did not run, the interaction went on
    EXPECT_TRUE(SameRegion(LiveRegion(App.buttonX[3], 1, 26, 24), ReferenceButton(3, 0))) << c.name;
  }
}

TEST(ToolbarInteraction, ButtonEdgesAreInclusive) {
  struct Case {
    int x, y;
    const char* name;  // the command named, or empty for none
  };
  const Case cases[] = {
      {66, 1, "Lade Projekt"}, {91, 26, "Lade Projekt"}, {92, 13, ""}, {635, 13, "Hilfe"},
      {636, 13, ""},           {70, 0, ""},              {70, 27, ""},
  };
  for (const Case& c : cases) {
    std::string dir = StartWorkScreen("move " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                      "\nwait 10\nsnap s.png\n" + EndWithRefusal);
    ToolbarInteraction();
    PngImage s = Snap(dir + "/s.png");
    // Pointer in the strip from a start below it: no button means nothing was named yet.
    std::string expected = *c.name ? std::string(c.name) : std::string();
    EXPECT_TRUE(SameRegion(StatusOf(s), ReferenceStatus(expected))) << c.x << ", " << c.y;
  }
}

TEST(ToolbarInteraction, ImageInformationIsShownOnceUntilTheOtherImageWas) {
  std::string dir = StartWorkScreen(std::string("move 10 50\nwait 10\nsnap start.png\n") +
                                    "move 80 25\nwait 10\nmove 10 50\nwait 10\nsnap again.png\n"
                                    "move 321 27\nwait 10\nsnap end.png\n"
                                    "move 10 50\nwait 10\nsnap back.png\n" +
                                    EndWithRefusal);
  EnsureStoreReserved();
  App.imageWidth = 64;
  App.imageHeight = 48;
  App.images[1].fileName = "C:\\FACE.BMP";
  App.images[2].fileName = "C:\\CAT.BMP";
  App.images[1].bmp.Height = App.images[2].bmp.Height = 48;
  BuildWorkspace();
  ToolbarInteraction();
  const std::string startInfo = "C:\\FACE.BMP : 64 x 48 x 16.7", endInfo = "C:\\CAT.BMP : 64 x 48 x 16.7";
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/start.png")), ReferenceStatus(startInfo)));
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/again.png")), ReferenceStatus(" ")));
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/end.png")), ReferenceStatus(endInfo)));  // inside the strip
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/back.png")), ReferenceStatus(startInfo)));
}

TEST(ToolbarInteraction, ImageInformationRanges) {
  struct Case {
    int x, y;
    int shown;  // 0 none, 1 start image, 2 end image
  };
  // A 64 x 48 pair: the start image for x < 64 and 28 < y < 75, the end image for
  // 320 < x < 384 and 20 < y < 68.
  const Case cases[] = {
      {0, 29, 1},   {63, 74, 1},  {64, 50, 0},  {10, 75, 0},  {320, 50, 0},
      {321, 50, 2}, {383, 67, 2}, {384, 50, 0}, {350, 68, 0}, {321, 27, 2},
  };
  for (const Case& c : cases) {
    std::string dir = StartWorkScreen("move " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                      "\nwait 10\nsnap s.png\n" + EndWithRefusal);
    EnsureStoreReserved();
    App.imageWidth = 64;
    App.imageHeight = 48;
    App.images[1].fileName = "S";
    App.images[2].fileName = "E";
    App.images[1].bmp.Height = App.images[2].bmp.Height = 48;
    BuildWorkspace();
    ToolbarInteraction();
    const char* texts[] = {"", "S : 64 x 48 x 16.7", "E : 64 x 48 x 16.7"};
    EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/s.png")), ReferenceStatus(texts[c.shown]))) << c.x << ", " << c.y;
  }
}

TEST(ToolbarInProgram, RefusedClickShowsItsTextAndBeeps) {
  std::string dir = MakeTempDir();
  RunResult r = RunQvelor("move 190 20\nwait 10\nsnap hover.png\nclick 190 20\nwait 10\nsnap refused.png\n"
                          "wait 1000\nsnap later.png\n",
                          {}, {}, dir);
  EXPECT_EQ(r.exitCode, 3);
  const size_t high = r.err.find("tone 1000\n"), low = r.err.find("tone 666\n");
  ASSERT_NE(high, std::string::npos) << r.err;
  ASSERT_NE(low, std::string::npos) << r.err;
  EXPECT_LT(high, low);
  EXPECT_EQ(CountOf(r.err, "tone "), 2);
  StartWorkScreen("");
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/hover.png")), ReferenceStatus("Speichere alle berechneten Bilder")));
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/refused.png")), ReferenceStatus(Refused())));
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/later.png")), ReferenceStatus(Refused())));
  EXPECT_TRUE(SameRegion(ButtonFace(Snap(dir + "/refused.png"), 7), ReferenceButton(7, 3)));
}

// The main loop starts the next interaction at once after a refusal: the text must outlast
// the beep and give way only when the pointer reaches another button.
TEST(ToolbarInteraction, RefusalStaysUntilThePointerLeavesTheButton) {
  std::string dir = StartWorkScreen("click 100 25\nwait 500\nsnap after.png\n"
                                    "move 100 200\nwait 10\nsnap below.png\n"
                                    "move 70 12\nwait 10\nsnap other.png\n" +
                                    std::string(EndWithRefusal));
  ToolbarInteraction();
  ToolbarInteraction();
  EXPECT_EQ(ErrorBeeps(), 2);
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/after.png")), ReferenceStatus(Refused())));
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/below.png")), ReferenceStatus(Refused())));
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/other.png")), ReferenceStatus("Lade Projekt")));
}

// A rebuilt screen starts afresh: the pointer over the refused button names it again.
TEST(ToolbarInteraction, RebuildForgetsTheRefusedButton) {
  std::string dir = StartWorkScreen("click 100 25\nmove 100 25\nwait 10\nsnap named.png\n" +
                                    std::string(EndWithRefusal));
  ToolbarInteraction();
  BuildWorkspace();
  ToolbarInteraction();
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/named.png")), ReferenceStatus("Speichere Projekt")));
}

// Leaving a lit button straight for the status line: the wipe must not cut into the arrow,
// or erasing it later leaves its picture behind.
TEST(ToolbarInteraction, PointerLeavesNoTraceOnTheStatusLine) {
  std::string dir = StartWorkScreen(std::string("move 70 12\nmove 20 465\nmove 300 300\nwait 10\nsnap s.png\n") +
                                    EndWithRefusal);
  ToolbarInteraction();
  EXPECT_TRUE(SameRegion(StatusOf(Snap(dir + "/s.png")), ReferenceStatus(" ")));
}

// Redrawing a button under the pointer must not swallow the press or release that follows.
TEST(ToolbarInteraction, ClickStraightAfterAMoveCounts) {
  const char* scripts[] = {
      "click 100 25\n",
      "move 90 200\nclick 100 25\n",
      "move 90 25\nclick 100 25\n",
      "move 100 25\ndown\nup\n",
  };
  for (const char* script : scripts) {
    StartWorkScreen(script);
    ToolbarInteraction();
    EXPECT_EQ(ErrorBeeps(), 1) << script;
  }
}

TEST(ToolbarInteraction, PressOnAnUnavailableButtonIsCancelledBelowTheStrip) {
  std::string dir = StartWorkScreen("move 100 25\ndown\nmove 100 200\nup\nmove 100 25\nwait 10\nsnap back.png\n"
                                    "click 190 20\n");
  ToolbarInteraction();
  // Coming back over button 4 with the button up is no click: the interaction went on.
  PngImage back;
  ASSERT_TRUE(ReadPng(dir + "/back.png", back));
  EXPECT_TRUE(SameRegion(StatusOf(back), ReferenceStatus("Speichere Projekt")));
  EXPECT_EQ(ErrorBeeps(), 1);
}

// Each state's bevel greys, shadow and icon ink, probed on every button.
TEST(Toolbar, ButtonStatesHaveTheirBevelShadowAndIcon) {
  struct Look {
    uint8_t light, face, dark;
    int shadow;  // offset of the grey shadow, 0 for none
    int icon;
    bool washedOut;
  };
  const Look looks[4] = {
      {255, 191, 100, 6, 5, false},
      {255, 191, 100, 7, 5, false},
      {100, 128, 255, 0, 6, false},
      {255, 191, 100, 0, 5, true},
  };
  StartWorkScreen("");
  for (int state = 0; state < 4; ++state) {
    const Look& look = looks[state];
    for (int k = 1; k <= 15; ++k) {
      DrawButtonState(k, state);
      const int bx = App.buttonX[k];
      const std::string name = "button " + std::to_string(k) + ", state " + std::to_string(state);
      auto grey = [](uint8_t g) { return Rgb{g, g, g}; };
      EXPECT_EQ(LivePixel(bx, 1), grey(look.light)) << name;
      EXPECT_EQ(LivePixel(bx + 1, 24), grey(look.light)) << name;
      EXPECT_EQ(LivePixel(bx + 25, 26), grey(look.dark)) << name;
      EXPECT_EQ(LivePixel(bx + 24, 3), grey(look.dark)) << name;
      EXPECT_EQ(LivePixel(bx + 3, 3), grey(look.face)) << name;
      EXPECT_EQ(LivePixel(bx + 26, 13), grey(191)) << name;  // nothing beyond the button
      for (int row = 0; row < IconEdge; ++row) {
        for (int column = 0; column < IconEdge; ++column) {
          const uint8_t index = IconPixel(k, row, column);
          // Where the icon is, its ink; where only the shadow falls, the shadow grey.
          const Rgb at = LivePixel(bx + look.icon + column, look.icon + row + 1);
          if (index != 0) {
            IconRgb c = IconColour(index);
            const auto g = static_cast<uint8_t>((c.red + c.green + c.blue + 765) / 6);
            EXPECT_EQ(at, look.washedOut ? grey(g) : (Rgb{c.red, c.green, c.blue})) << name;
          }
          if (look.shadow == 0 || index == 0) continue;
          const int d = look.shadow - look.icon;
          if (IconPixel(k, row + d, column + d) != 0) continue;
          EXPECT_EQ(LivePixel(bx + look.shadow + column, look.shadow + row + 1), grey(128)) << name;
        }
      }
    }
  }
}
