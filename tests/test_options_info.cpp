// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/options_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct CapacityCase {
  const char* what;
  int64_t xmsKb;
  int32_t imageWidth, imageHeight, frameWidth, frameHeight;
  int32_t expected;
};

void PrintTo(const CapacityCase& c, std::ostream* out) { *out << c.what; }

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, CountsTheFramesBesideBothImages) {
  const CapacityCase& c = GetParam();
  EXPECT_EQ(FrameCapacity(c.xmsKb, c.imageWidth, c.imageHeight, c.frameWidth, c.frameHeight), c.expected)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CapacityTest,
    ::testing::Values(
        CapacityCase{"4096 KB and 320 x 240", 4096, 320, 240, 320, 240, 12},
        CapacityCase{"halved frames hold four times as many", 4096, 320, 240, 160, 120, 48},
        CapacityCase{"a frame of no pixels", 4096, 320, 240, 0, 0, 0},
        CapacityCase{"a frame of no rows", 4096, 320, 240, 320, 0, 0},
        CapacityCase{"131072 KB and 640 x 480", 131072, 640, 480, 640, 480, 107},
        // 2 GB of extended memory already overflows 32 bits when taken in bytes.
        CapacityCase{"2 GB", 2097152, 320, 240, 320, 240, 6989},
        CapacityCase{"beyond 32 bits of frames", 2147483647, 4, 1, 1, 1, std::numeric_limits<int32_t>::max()},
        CapacityCase{"less than one frame of room", 600, 320, 240, 320, 240, 0}));

struct DivisorCase {
  int32_t divisor, width, height;
  bool accepted;
};

void PrintTo(const DivisorCase& c, std::ostream* out) {
  *out << c.divisor << " for " << c.width << " x " << c.height;
}

class DivisorTest : public ::testing::TestWithParam<DivisorCase> {};

TEST_P(DivisorTest, KeepsFramesFromShrinkingToNothing) {
  const DivisorCase& c = GetParam();
  EXPECT_EQ(DivisorAccepted(c.divisor, c.width, c.height), c.accepted)
      << c.divisor << " for " << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(Cases, DivisorTest,
                         ::testing::Values(DivisorCase{0, 320, 240, false}, DivisorCase{1, 320, 240, true},
                                           DivisorCase{3, 320, 240, true}, DivisorCase{255, 640, 480, true},
                                           DivisorCase{256, 640, 480, false}, DivisorCase{240, 320, 240, true},
                                           DivisorCase{241, 320, 240, false}, DivisorCase{9, 8, 200, false},
                                           DivisorCase{8, 8, 200, true}, DivisorCase{200, 0, 0, true}));

}  // namespace

// ---------------------------------------------------------------------------------------
// The two commands on the headless backend.

#include <string>
#include <vector>

#include "app/app_state.h"
#include "files/project_file.h"
#include "platform/screen/graphics_kit.h"
#include "tests/ui_fixture.h"
#include "ui/widgets.h"

namespace {

using namespace ui_test;

// One answer to one question. Every dialog throws away a key typed before it is drawn, so an
// answer waits until the dialog is up.
std::string Answer(const std::string& digits) {
  return digits == "Esc" ? "wait 10\nkey Esc\n" : "wait 10\ntype " + digits + "\nkey Enter\n";
}

struct OptionsCase {
  const char* what;
  std::vector<std::string> answers;
  int frameCount, displayScale;
  double startBlend, endBlend;
  bool framesStayComputed;
};

void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.what; }

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

// Starting from 8, 1, 0.25, 0.75 on a 320 x 240 pair. An answer outside its range makes the
// same question come again; if it did not, the answers after it would land on the wrong
// questions and the options would come out different.
TEST_P(OptionsTest, AsksUntilEachAnswerFits) {
  const OptionsCase& c = GetParam();
  std::string script;
  for (const std::string& a : c.answers) script += Answer(a);
  StartScreen(script);
  LoadPair(320, 240);
  App.framesComputed = true;
  OptionsCommand();
  EXPECT_EQ(App.frameCount, c.frameCount);
  EXPECT_EQ(App.displayScale, c.displayScale);
  EXPECT_NEAR(static_cast<double>(App.startBlend), c.startBlend, 1e-9);
  EXPECT_NEAR(static_cast<double>(App.endBlend), c.endBlend, 1e-9);
  EXPECT_EQ(App.framesComputed, c.framesStayComputed);
  EXPECT_TRUE(App.projectModified);
  EXPECT_TRUE(App.redrawRequested);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    ::testing::Values(
        OptionsCase{"Esc on every question", {"Esc", "Esc", "Esc", "Esc"}, 8, 1, 0.25, 0.75, true},
        OptionsCase{"frames 2, 101 and 259 are asked again, 3 is taken",
                    {"2", "101", "259", "3", "Esc", "Esc", "Esc"}, 3, 1, 0.25, 0.75, false},
        OptionsCase{"frames 100", {"100", "Esc", "Esc", "Esc"}, 100, 1, 0.25, 0.75, false},
        // The repeated prompt shows the rejected number, and Esc answers with it.
        OptionsCase{"Esc after a rejected number", {"2", "Esc", "5", "Esc", "Esc", "Esc"}, 5, 1, 0.25, 0.75, false},
        OptionsCase{"divisor 0 is asked again, 2 halves", {"Esc", "0", "2", "Esc", "Esc"}, 8, 2, 0.25, 0.75, false},
        OptionsCase{"divisor 3 is taken", {"Esc", "3", "Esc", "Esc"}, 8, 3, 0.25, 0.75, false},
        OptionsCase{"divisor above the height is asked again", {"Esc", "241", "240", "Esc", "Esc"}, 8, 240, 0.25,
                    0.75, false},
        OptionsCase{"start blend 1000 is asked again, 0 is taken", {"Esc", "Esc", "1000", "0", "Esc"}, 8, 1, 0.0, 0.75,
                    false},
        OptionsCase{"end blend 0 is asked again, 1000 gives 1", {"Esc", "Esc", "Esc", "0", "1000"}, 8, 1, 0.25, 1.0,
                    false},
        OptionsCase{"start 600 above end 500 asks both again", {"Esc", "Esc", "600", "500", "100", "400"}, 8, 1, 0.1,
                    0.4, false},
        OptionsCase{"250 for 0.25 is no change", {"Esc", "Esc", "250", "Esc"}, 8, 1, 0.25, 0.75, true},
        OptionsCase{"8 typed for 8 is no change", {"8", "1", "Esc", "750"}, 8, 1, 0.25, 0.75, true}));

// The blends of a project file need not fit a prompt; the dialog still shows them, and typed
// numbers replace them.
TEST(OptionsCommand, BlendsOutsideTheirRangeAreShownAndReplaced) {
  StartScreen(Answer("Esc") + Answer("Esc") + Answer("300") + Answer("900"));
  LoadPair(320, 240);
  App.startBlend = 6.5535L;  // the largest a project file can hold
  App.endBlend = 6.5535L;
  OptionsCommand();
  EXPECT_NEAR(static_cast<double>(App.startBlend), 0.3, 1e-9);
  EXPECT_NEAR(static_cast<double>(App.endBlend), 0.9, 1e-9);
}

// Esc on every question leaves the four options as Options found them, also those it would
// refuse if typed: a divisor larger than the pair, which a project file may bring, trapped
// the dialog until a smaller number was typed. A refused number typed over such a value is
// still asked again.
TEST(OptionsCommand, EscKeepsEveryOptionWhateverItIs) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    int frameCount, displayScale;
    Real startBlend, endBlend;
    int divisorAfter;
  };
  const Real large = 6.5535L;
  const std::vector<std::string> esc4 = {"Esc", "Esc", "Esc", "Esc"};
  const Case cases[] = {
      {"a divisor of 255 on a 320 x 240 pair", esc4, 8, 255, 0.25L, 0.75L, 255},
      {"a divisor just above the height", esc4, 8, 241, 0.25L, 0.75L, 241},
      {"frame counts outside 3 ... 100", esc4, 2, 1, 0.25L, 0.75L, 1},
      {"blends above 1", esc4, 8, 1, large, large, 1},
      {"an end blend below the start", esc4, 8, 1, 0.9L, 0.1L, 1},
      {"241 typed over 255 is asked again", {"Esc", "241", "Esc", "2", "Esc", "Esc"}, 8, 255, 0.25L, 0.75L, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script;
    for (const std::string& a : c.answers) script += Answer(a);
    StartScreen(script);
    LoadPair(320, 240);
    App.frameCount = static_cast<uint8_t>(c.frameCount);
    App.displayScale = static_cast<uint8_t>(c.displayScale);
    App.startBlend = c.startBlend;
    App.endBlend = c.endBlend;
    App.framesComputed = true;
    OptionsCommand();
    EXPECT_EQ(App.frameCount, c.frameCount);
    EXPECT_EQ(App.displayScale, c.divisorAfter);
    EXPECT_EQ(App.startBlend, c.startBlend);
    EXPECT_EQ(App.endBlend, c.endBlend);
    EXPECT_EQ(App.framesComputed, c.divisorAfter == c.displayScale);
  }
}

// A project file gives its blends back rounded to the engine's reals. Esc on them must count
// as no change, and a typed blend must be the value that saving and loading give back.
TEST(OptionsCommand, BlendsAreHeldAsTheProjectFileGivesThemBack) {
  const Real start = RoundToReal48(3000 / 10000.0L);
  const Real end = RoundToReal48(7000 / 10000.0L);
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    Real startBefore, endBefore;
    bool framesStayComputed;
  };
  for (const Case& c : {Case{"Esc on blends read from a file", {"Esc", "Esc", "Esc", "Esc"}, start, end, true},
                        Case{"300 and 700 typed", {"Esc", "Esc", "300", "700"}, 0.25L, 0.75L, false}}) {
    SCOPED_TRACE(c.what);
    std::string script;
    for (const std::string& a : c.answers) script += Answer(a);
    StartScreen(script);
    LoadPair(320, 240);
    App.startBlend = c.startBefore;
    App.endBlend = c.endBefore;
    App.framesComputed = true;
    OptionsCommand();
    EXPECT_EQ(App.startBlend, start);
    EXPECT_EQ(App.endBlend, end);
    EXPECT_EQ(App.framesComputed, c.framesStayComputed);
  }
}

TEST(InfoCommand, CountsTheFramesThatFit) {
  struct Case {
    int32_t xmsKb;
    int w, h, frameW, frameH;
    const char* line;
  };
  for (const Case& c : {Case{4096, 320, 240, 320, 240, "von 12 Bildern."},
                        Case{4096, 320, 240, 160, 120, "von 48 Bildern."},
                        Case{4096, 320, 240, 0, 0, "von 0 Bildern."}}) {
    SCOPED_TRACE(c.line);
    StartScreen("wait 10\nkey Enter\n");
    LoadPair(c.w, c.h);
    App.xmsKb = c.xmsKb;
    App.frameWidth = c.frameW;
    App.frameHeight = c.frameH;
    App.frameCount = 100;
    InfoCommand();
    EXPECT_TRUE(ShowsText(c.line, 320 - 100, 240 + 16));
    EXPECT_TRUE(ShowsText("XMS reicht zum Speichern", 320 - 100, 240));
    EXPECT_TRUE(App.redrawRequested);
  }
}

TEST(InfoCommand, ALeftClickClosesItToo) {
  StartScreen("click 10 10\n");
  LoadPair(320, 240);
  App.xmsKb = 4096;
  InfoCommand();
  EXPECT_TRUE(App.redrawRequested);
  EXPECT_TRUE(ShowsText("von 12 Bildern.", 220, 256));
}

}  // namespace
