// SPDX-License-Identifier: GPL-3.0-or-later
// The program in English: the same session run in German and in English, at both screen
// sizes. Every pixel in which the two screens differ must lie inside the box of a text, so
// the English texts stand where the German ones do and nothing is drawn beside a box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct Box {
  int x, y, w, h;
  bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The boxes the texts of a snapshot may use, from the geometry of the screen it shows.
std::vector<Box> BoxesOf(const std::string& snap, int W, int H) {
  const int cx = W / 2, cy = H / 2;
  const Box status{0, H - 19, W, 19};
  // An entry dialog's title strip: the raised box's inside, above the entry field.
  const auto entryTitle = [](int x, int y) { return Box{x + 2, y + 2, 336, 16}; };
  // The status line keeps the name of the command whose dialog is open.
  if (snap == "status" || snap == "refused" || snap == "select" || snap == "radius") return {status};
  if (snap == "info") return {status, {cx - 14, cy - 31, 116, 16}, {cx - 92, cy, 194, 32}};
  if (snap == "options") return {status, {cx - 24, cy - 45, 201, 16}, entryTitle(cx - 170, cy - 10)};
  if (snap == "saveall") return {status, {cx - 207, cy - 50, 424, 36}, entryTitle(cx - 170, cy)};
  if (snap == "savesome") return {status, {cx - 80, cy - 45, 257, 16}, entryTitle(cx - 170, cy - 10)};
  if (snap == "help") {
    const int x0 = (W - 496) / 2, y0 = (H - 272) / 2;
    return {status, {x0 + 2, y0 + 1, 492, 15}, {x0 + 8, y0 + 24, 480, 240}};
  }
  // The exit box darkens the whole screen, the status line with it: every fourth row and
  // column of the status line goes black, and what is left of its text is the command name.
  if (snap == "exit") return {status};
  // The selection screen: a title from x = 50 above the selector, messages from (10, 10).
  if (snap == "imagename" || snap == "saveas") return {{50, 7, 270, 8}};
  if (snap == "badimage") return {{10, 10, 310, 48}};
  return {};
}

class EnglishScreens : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    large = GetParam();
    W = large ? 800 : 640;
    H = large ? 600 : 480;
  }

  // The folder of a run: the sample pair and a file that is no bitmap at all.
  std::string Folder() {
    const std::string folder = MakeTempDir();
    for (const char* name : {"FACE.BMP", "CAT.BMP"})
      fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets" / name, fs::path(folder) / name);
    std::ofstream(fs::path(folder) / "BAD.BMP") << "no picture";
    return folder;
  }

  std::string Script() const {
    const std::string clear = "key Backspace Backspace Backspace Backspace Backspace\n";
    const std::string endX = std::to_string(large ? 560 : 480);
    return "move 190 12\nwait 5\nsnap status.png\n"
           "click 190 12\nwait 20\nsnap refused.png\n"
           "click 616 12\nwait 50\nsnap help.png\nkey Esc\nwait 50\n"
           "click 10 12\nwait 50\nsnap exit.png\nclick " + std::to_string(W / 2 + 30) + " " + std::to_string(H / 2 + 10) +
           "\nwait 50\n"
           "click 165 12\nwait 50\nsnap imagename.png\n" + clear + "type D:\\BAD.BMP\nkey Enter\nwait 50\n"
           "snap badimage.png\nkey Enter\nwait 50\n"
           "click 165 12\nwait 50\n" + clear + "type D:\\FACE.BMP\nkey Enter\nwait 50\n" + clear +
           "type D:\\CAT.BMP\nkey Enter\nwait 50\n"
           "click 250 12\nwait 50\nclick 160 130\nclick " + endX + " 130\nkey Enter\nwait 50\n"
           "click 310 12\nmove 600 300\nwait 20\n"
           "click 400 12\nwait 50\nsnap info.png\nkey Esc\nwait 50\n"
           "click 370 12\nwait 50\nsnap options.png\n"
           "key Esc\nwait 20\nkey Esc\nwait 20\nkey Esc\nwait 20\nkey Esc\nwait 50\n"
           "click 190 12\nwait 50\nsnap saveall.png\nkey Esc\nwait 50\n"
           "click 215 12\nwait 50\nsnap savesome.png\nkey Esc\nwait 20\nkey Esc\nwait 50\n"
           "click 125 12\nwait 50\nsnap saveas.png\nkey Esc\nwait 50\n"
           "click 280 12\nwait 50\nsnap select.png\nkey Esc\nwait 50\n"
           "click 250 12\nwait 50\nkey +\nwait 20\nsnap radius.png\nkey Enter\nwait 50\n"
           "click 10 12\nwait 50\nclick " + std::to_string(W / 2 - 35) + " " + std::to_string(H / 2 + 10) +
           "\nwait 50\n";
  }

  RunResult Run(const std::string& folder, const std::string& language) {
    std::vector<std::string> args;
    if (large) args.push_back("800x600");
    return RunQvelor(Script(), args, {{"QVELOR_DRIVE_D", folder}, {"QVELOR_LANG", language}}, folder);
  }

  bool large = false;
  int W = 640, H = 480;
};

TEST_P(EnglishScreens, EveryTextStaysInsideTheBoxOfItsGermanText) {
  const std::string german = Folder(), english = Folder();
  const RunResult de = Run(german, "");
  const RunResult en = Run(english, "en");
  ASSERT_EQ(de.exitCode, 0) << de.err;
  ASSERT_EQ(en.exitCode, 0) << en.err;
  EXPECT_NE(de.out.find("bis zum nächsten Mal"), std::string::npos) << de.out;
  EXPECT_NE(en.out.find("... see you again with Quintavelorn ..."), std::string::npos) << en.out;

  for (const char* name : {"status", "refused", "help", "exit", "imagename", "badimage", "info", "options", "saveall",
                           "savesome", "saveas", "select", "radius"}) {
    const std::string snap = name;
    PngImage a, b;
    ASSERT_TRUE(ReadPng(german + "/" + snap + ".png", a)) << snap;
    ASSERT_TRUE(ReadPng(english + "/" + snap + ".png", b)) << snap;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    const std::vector<Box> boxes = BoxesOf(snap, a.width, a.height);
    int differing = 0, outside = 0;
    std::string firstOutside;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        if (a.At(x, y) == b.At(x, y)) continue;
        ++differing;
        bool inside = false;
        for (const Box& box : boxes) inside = inside || box.Holds(x, y);
        if (!inside && outside++ == 0) firstOutside = std::to_string(x) + ", " + std::to_string(y);
      }
    }
    EXPECT_EQ(outside, 0) << snap << ": " << outside << " pixels outside the text boxes, the first at ("
                          << firstOutside << ")";
    EXPECT_GT(differing, 0) << snap << ": the English screen is the German one";
  }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, EnglishScreens, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "At800x600" : "At640x480"; });

// The text screen: the fatal lines of the start, in English too.
TEST(EnglishStart, FatalLinesAreEnglish) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* line;
  };
  const Case cases[] = {
      {{"640x400"}, {}, "Invalid parameter! See qveloren.txt\n"},
      {{}, {{"QVELOR_NO_MOUSE", "1"}}, "Mouse??\n"},
      {{}, {{"QVELOR_XMS_KB", "400"}}, "no XMS or too little!\n"},
  };
  for (Case c : cases) {
    c.env["QVELOR_LANG"] = "en";
    const RunResult r = RunQvelor("", c.args, c.env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.line);
  }
}

}  // namespace
