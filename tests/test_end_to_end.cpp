// SPDX-License-Identifier: GPL-3.0-or-later
// Whole sessions with the real program: a user's way through the commands, one script each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/toolbar.h"
#include "platform/cp437.h"
#include "tests/app_screen_helpers.h"

namespace fs = std::filesystem;

namespace {

const char* const ErrorBeepTones = "tone 1000\ntone 666\nnotone\n";

std::string LoadPairScript() {
  return "click 165 12\nwait 50\nkey Backspace Backspace Backspace Backspace Backspace\n"
         "type D:\\FACE.BMP\nkey Enter\nwait 50\n"
         "key Backspace Backspace Backspace Backspace Backspace\n"
         "type D:\\CAT.BMP\nkey Enter\nwait 50\n";
}

// Opens a project dialog by its button and picks NAME in the folder it starts in.
std::string ProjectDialogScript(int buttonX, const std::string& name) {
  return "click " + std::to_string(buttonX) + " 12\nwait 50\n"
         "key Backspace Backspace Backspace Backspace Backspace\ntype " + name + "\nkey Enter\nwait 50\n";
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempDir();
    for (const char* name : {"FACE.BMP", "CAT.BMP"})
      fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets" / name, fs::path(folder) / name);
  }
  RunResult Run(const std::string& script, const std::vector<std::string>& args = {}) {
    return RunQvelor(script, args, {{"QVELOR_DRIVE_D", folder}}, folder);
  }
  PngImage Snap(const std::string& name) {
    PngImage png;
    EXPECT_TRUE(ReadPng((fs::path(folder) / name).string(), png)) << name;
    return png;
  }
  // The buttons drawn available on a snapshot of the work screen of the given size.
  std::set<int> AvailableButtons(const PngImage& png) {
    apptest::StartWorkScreen("", png.width, png.height);
    std::set<int> out;
    for (int k = 1; k <= 15; ++k) {
      const std::vector<Rgb> shown = apptest::PngRegion(png, App.buttonX[k], 1, 26, 26);
      DrawButtonState(k, 0);
      if (shown == apptest::LiveRegion(App.buttonX[k], 1, 26, 26)) {
        out.insert(k);
        continue;
      }
      DrawButtonState(k, 3);
      EXPECT_EQ(shown, apptest::LiveRegion(App.buttonX[k], 1, 26, 26)) << "button " << k << " in neither state";
    }
    return out;
  }
  ::testing::AssertionResult StatusIs(const PngImage& png, const std::string& text) {
    apptest::StartWorkScreen("", png.width, png.height);
    return apptest::SameRegion(apptest::StatusOf(png), apptest::ReferenceStatus(text));
  }
  std::string folder;
};

const std::set<int> AlwaysAvailable{1, 2, 3, 6, 15};
const std::set<int> WithPair{1, 2, 3, 4, 5, 6, 9, 13, 14, 15};
const std::set<int> WithPoints{1, 2, 3, 4, 5, 6, 9, 10, 11, 13, 14, 15};
const std::set<int> Everything{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Load, place, compute, save the project, start anew, load it back, quit through the exit box.
TEST_F(Session, ProjectRoundTripWithAvailabilityAfterEveryStep) {
  const std::string script =
      "snap 00fresh.png\nclick 310 12\nwait 20\nsnap 01refused.png\n" + LoadPairScript() +
      "snap 02pair.png\nclick 250 12\nwait 50\nclick 160 130\nclick 480 130\nclick 100 100\nclick 420 100\n"
      "key Enter\nwait 50\nsnap 03points.png\nclick 310 12\nmove 600 300\nsnap 04computed.png\n" +
      ProjectDialogScript(130, "P1.QVX") + "snap 05saved.png\nclick 45 12\nwait 50\nsnap 06new.png\n" +
      ProjectDialogScript(75, "P1.QVX") +
      "move 600 300\nsnap 07loaded.png\nclick 10 12\nwait 50\nsnap 08exitbox.png\nclick 340 250\nmove 600 300\n"
      "snap 09cancelled.png\nclick 10 12\nwait 50\nclick 290 250\nwait 50\n";
  const RunResult r = Run(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("bis zum nächsten Mal"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.err, ErrorBeepTones), 1) << r.err;

  EXPECT_EQ(AvailableButtons(Snap("00fresh.png")), AlwaysAvailable);
  const PngImage refused = Snap("01refused.png");
  EXPECT_EQ(AvailableButtons(refused), AlwaysAvailable);
  EXPECT_TRUE(StatusIs(refused, Cp437("Funktion momentan nicht verfügbar!")));

  const PngImage pair = Snap("02pair.png");
  EXPECT_EQ(AvailableButtons(pair), WithPair);
  // The pointer starts over the start image after the rebuild.
  EXPECT_TRUE(StatusIs(pair, "D:\\FACE.BMP : 320 x 240 x 16.7"));
  EXPECT_EQ(AvailableButtons(Snap("03points.png")), WithPoints);
  EXPECT_EQ(AvailableButtons(Snap("04computed.png")), Everything);

  const std::vector<uint8_t> project = FileBytes(fs::path(folder) / "P1.QVX");
  ASSERT_EQ(project.size(), 25u + 11 + 10 + 14 * 2);
  EXPECT_EQ(std::string(project.begin(), project.begin() + 12), "Quintavelorn");
  EXPECT_EQ(std::string(project.begin() + 14, project.begin() + 25), "D:\\FACE.BMP");
  EXPECT_EQ(project[36], 2);  // point count
  // Saving made command 4 unavailable again; the frames stay computed.
  std::set<int> afterSave = Everything;
  afterSave.erase(4);
  EXPECT_EQ(AvailableButtons(Snap("05saved.png")), afterSave);

  const PngImage fresh = Snap("06new.png");
  EXPECT_EQ(AvailableButtons(fresh), AlwaysAvailable);
  EXPECT_EQ(fresh.At(100, 200), (Rgb{240, 255, 255}));

  // Loaded back: images, markers and the state of a freshly read project.
  const PngImage loaded = Snap("07loaded.png");
  EXPECT_TRUE(apptest::SameRegion(apptest::PngRegion(loaded, 0, 29, 640, 240), apptest::PngRegion(Snap("04computed.png"), 0, 29, 640, 240)));
  EXPECT_EQ(AvailableButtons(loaded), (std::set<int>{1, 2, 3, 5, 6, 9, 10, 11, 13, 14, 15}));

  const PngImage exitBox = Snap("08exitbox.png");
  EXPECT_EQ(exitBox.At(1, 100), (Rgb{0, 0, 0}));  // the darkened screen
  EXPECT_TRUE(apptest::SameRegion(apptest::PngRegion(Snap("09cancelled.png"), 0, 0, 640, 460),
                                  apptest::PngRegion(loaded, 0, 0, 640, 460)));
}

// 800 x 600: options 100 frames at half size, Esc on the blend questions, compute, save all.
TEST_F(Session, LargeScreenHundredHalfSizeFramesSaved) {
  const std::string script = LoadPairScript() +
                             "snap 01pair.png\nclick 250 12\nwait 50\nclick 160 130\nclick 560 130\nkey Enter\nwait 50\n"
                             "click 370 12\nwait 50\ntype 100\nkey Enter\nwait 20\ntype 2\nkey Enter\nwait 20\n"
                             "key Esc\nwait 20\nkey Esc\nwait 50\nclick 310 12\nmove 700 300\nsnap 02computed.png\n"
                             "click 190 12\nwait 50\ntype FR\nkey Enter\nwait 50\nsnap 03saved.png\n";
  const RunResult r = Run(script, {"800x600"});
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, "tone"), 0) << r.err;

  const PngImage pair = Snap("01pair.png");
  ASSERT_EQ(pair.width, 800);
  ASSERT_EQ(pair.height, 600);
  EXPECT_EQ(pair.At(399, 100), (Rgb{240, 255, 255}));  // work area between the halves
  EXPECT_NE(pair.At(400, 100), (Rgb{240, 255, 255}));  // the end image starts at W div 2
  EXPECT_EQ(pair.At(0, 579), (Rgb{240, 255, 255}));
  EXPECT_EQ(pair.At(0, 580), (Rgb{0, 0, 0}));  // status edge at H - 20
  EXPECT_EQ(AvailableButtons(Snap("02computed.png")), Everything);

  for (int n : {1, 9, 10, 99, 100}) {
    const std::string name = std::string("FR") + (n < 10 ? "0" : "") + std::to_string(n) + ".bmp";
    const std::vector<uint8_t> bmp = FileBytes(fs::path(folder) / name);
    ASSERT_EQ(bmp.size(), 54u + 160 * 120 * 3) << name;
    EXPECT_EQ(bmp[18] | bmp[19] << 8, 160) << name;
    EXPECT_EQ(bmp[22] | bmp[23] << 8, 120) << name;
  }
  EXPECT_FALSE(fs::exists(fs::path(folder) / "FR101.bmp"));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "FR00.bmp"));
}

// Project files a user may meet: a newer version, images that were moved away.
TEST_F(Session, ProjectsWithNewerVersionOrMissingImages) {
  const std::string save = LoadPairScript() + "click 250 12\nwait 50\nclick 160 130\nclick 480 130\nkey Enter\nwait 50\n" +
                           ProjectDialogScript(130, "P1.QVX");
  ASSERT_EQ(Run(save).exitCode, 3);
  std::vector<uint8_t> project = FileBytes(fs::path(folder) / "P1.QVX");
  ASSERT_EQ(project.size(), 25u + 11 + 10 + 14);
  std::vector<uint8_t> newer = project;
  newer[12] = 2;
  std::ofstream(fs::path(folder) / "V2.QVX", std::ios::binary).write(reinterpret_cast<const char*>(newer.data()), newer.size());
  std::vector<uint8_t> moved = project;
  moved[17] = 'X';  // D:\FAXE.BMP
  std::ofstream(fs::path(folder) / "MOVED.QVX", std::ios::binary).write(reinterpret_cast<const char*>(moved.data()), moved.size());

  const std::string script = LoadPairScript() + "snap 01pair.png\n" + ProjectDialogScript(75, "V2.QVX") + "snap 02newer.png\n" +
                             ProjectDialogScript(75, "MOVED.QVX") + "snap 03moved.png\n";
  const RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, "tone"), 0) << r.err;

  const PngImage pair = Snap("01pair.png");
  const PngImage newer2 = Snap("02newer.png");
  EXPECT_TRUE(apptest::SameRegion(apptest::PngRegion(newer2, 0, 0, 640, 460), apptest::PngRegion(pair, 0, 0, 640, 460)));

  // Both slots end empty; the point from the file stays and its markers are drawn.
  const PngImage movedShot = Snap("03moved.png");
  EXPECT_EQ(AvailableButtons(movedShot), (std::set<int>{1, 2, 3, 4, 6, 15}));
  EXPECT_EQ(movedShot.At(100, 100), (Rgb{240, 255, 255}));
  EXPECT_EQ(movedShot.At(159, 129), (Rgb{255, 0, 0}));
  EXPECT_EQ(movedShot.At(161, 131), (Rgb{255, 0, 0}));
  EXPECT_EQ(movedShot.At(481, 131), (Rgb{255, 0, 0}));
}

// A long run of points: the 251st is refused with the error beep, the project holds 250.
TEST_F(Session, TwoHundredFiftyPointsAndOneMore) {
  std::string script = LoadPairScript() + "click 250 12\nwait 50\n";
  for (int i = 0; i <= 250; ++i) {
    const int x = 10 + (i % 25) * 12, y = 40 + (i / 25) * 20;
    script += "click " + std::to_string(x) + " " + std::to_string(y) + "\nclick " + std::to_string(x + 320) + " " +
              std::to_string(y) + "\n";
  }
  script += "wait 20\nsnap 01full.png\nkey Enter\nwait 50\n" + ProjectDialogScript(130, "FULL.QVX");
  const RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_GE(Count(r.err, ErrorBeepTones), 1) << r.err;
  const PngImage full = Snap("01full.png");
  EXPECT_NE(full.At(9, 239), (Rgb{255, 0, 0}));    // no marker for the refused point
  EXPECT_EQ(full.At(297, 219), (Rgb{255, 0, 0}));  // the 250th has its marker
  const std::vector<uint8_t> project = FileBytes(fs::path(folder) / "FULL.QVX");
  ASSERT_EQ(project.size(), 25u + 11 + 10 + 14 * 250);
  EXPECT_EQ(project[36] | project[37] << 8, 250);
}

// What a user does by mistake: Esc in the dialogs, a key while computing, clicks in playback.
TEST_F(Session, MistakesLeaveTheProgramUsable) {
  const std::string script =
      "click 165 12\nwait 50\nkey Esc\nwait 50\nsnap 01escpair.png\n" + LoadPairScript() +
      "click 250 12\nwait 50\nclick 160 130\nclick 480 130\nkey Enter\nwait 50\n"
      "click 370 12\nwait 50\nkey Esc\nwait 20\nkey Esc\nwait 20\nkey Esc\nwait 20\nkey Esc\nwait 50\n"
      "snap 02escopt.png\n"
      "click 310 12\nwait 5\nkey x\nwait 50\nsnap 03stopped.png\n"
      "click 310 12\nwait 50\nclick 340 12\nwait 100\nkey Enter\nwait 3000\nsnap 04played.png\n"
      "click 75 12\nwait 50\nkey Esc\nwait 50\nsnap 05esc_load.png\n";
  const RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, "tone"), 0) << r.err;
  EXPECT_EQ(AvailableButtons(Snap("01escpair.png")), AlwaysAvailable);
  EXPECT_EQ(AvailableButtons(Snap("02escopt.png")), WithPoints);
  EXPECT_EQ(AvailableButtons(Snap("03stopped.png")), WithPoints);  // a stopped run leaves nothing to play
  EXPECT_EQ(AvailableButtons(Snap("04played.png")), Everything);
  // A cancelled project load keeps the images and the frames.
  const PngImage afterLoad = Snap("05esc_load.png");
  EXPECT_EQ(AvailableButtons(afterLoad), (std::set<int>{1, 2, 3, 4, 5, 6, 9, 10, 11, 13, 14, 15}));
}

}  // namespace

namespace {

// A 24-bit BMP of one colour, bottom-up rows without padding (width a multiple of 4).
void WriteFlatBmp(const fs::path& path, int width, int height, uint8_t grey) {
  const uint32_t pixels = static_cast<uint32_t>(width * height * 3);
  std::vector<uint8_t> b(54 + pixels, grey);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::fill(b.begin(), b.begin() + 54, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + pixels);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  put32(34, pixels);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A divisor chosen for the large pair stays when a smaller pair is loaded; it would leave the
// computed frames without a single row, and "Berechnen" is then refused aloud.
TEST_F(Session, DivisorAboveTheNewPairsSizeRefusesComputing) {
  WriteFlatBmp(fs::path(folder) / "SMALLA.BMP", 64, 48, 40);
  WriteFlatBmp(fs::path(folder) / "SMALLB.BMP", 64, 48, 200);
  const std::string loadSmall =
      "click 165 12\nwait 50\nkey Backspace Backspace Backspace Backspace Backspace\n"
      "type D:\\SMALLA.BMP\nkey Enter\nwait 50\nkey Backspace Backspace Backspace Backspace Backspace\n"
      "type D:\\SMALLB.BMP\nkey Enter\nwait 50\n";
  const std::string script = LoadPairScript() +
                             "click 250 12\nwait 50\nclick 20 40\nclick 340 40\nkey Enter\nwait 50\n"
                             "click 370 12\nwait 50\nkey Esc\nwait 20\ntype 200\nkey Enter\nwait 20\n"
                             "key Esc\nwait 20\nkey Esc\nwait 50\n" +
                             loadSmall + "move 600 300\nsnap 01small.png\nclick 310 12\nwait 20\nsnap 02refused.png\n";
  const RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, ErrorBeepTones), 1) << r.err;
  std::set<int> expected = WithPoints;
  expected.erase(11);
  EXPECT_EQ(AvailableButtons(Snap("01small.png")), expected);
  EXPECT_TRUE(StatusIs(Snap("02refused.png"), Cp437("Funktion momentan nicht verfügbar!")));
}

}  // namespace

namespace {

// The options by mouse and keyboard, with a stray click, a rejected blend window and Esc,
// reach the project file that "Speichere Projekt" writes after asking for its name.
TEST_F(Session, OptionsByMouseAndKeysReachTheProjectFile) {
  const std::string script = LoadPairScript() +
                             "click 250 12\nwait 50\nclick 160 130\nclick 480 130\nkey Enter\nwait 50\n"
                             "click 370 12\nwait 50\nclick 100 100\ntype 5\nclick 389 264\nwait 20\n"  // frame count
                             "click 450 264\nwait 20\n"                                                // divisor: Cancel
                             "type 600\nkey Enter\nwait 20\ntype 500\nkey Enter\nwait 20\n"            // window refused
                             "key Esc\nwait 20\ntype 900\nkey Enter\nwait 50\n" +
                             ProjectDialogScript(100, "OPT.QVX") + "move 600 300\nsnap 01saved.png\n";
  const RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, ErrorBeepTones), 1) << r.err;  // the click beside the dialog
  const std::vector<uint8_t> project = FileBytes(fs::path(folder) / "OPT.QVX");
  ASSERT_EQ(project.size(), 25u + 11 + 10 + 14);
  const size_t options = 17 + 11 + 10 + 14;
  auto word = [&](size_t at) { return project[at] | project[at + 1] << 8; };
  EXPECT_EQ(word(options), 5);
  EXPECT_EQ(word(options + 2), 1);
  EXPECT_EQ(word(options + 4), 6000);
  EXPECT_EQ(word(options + 6), 9000);
  std::set<int> afterSave = WithPoints;
  afterSave.erase(4);
  EXPECT_EQ(AvailableButtons(Snap("01saved.png")), afterSave);
}

}  // namespace

namespace {

// The status line names the command under the pointer, washed-out buttons included.
TEST_F(Session, StatusLineNamesEveryButton) {
  const char* const names[16] = {"",
                                 "Beenden von Quintavelorn",
                                 "Neues Projekt",
                                 "Lade Projekt",
                                 "Speichere Projekt",
                                 "Speichere Projekt als",
                                 "Lade beide Bitmaps",
                                 "Speichere alle berechneten Bilder",
                                 "Speichere einzelne Bilder",
                                 "weitere Punkte hinzufügen",
                                 "Punkteigenschaften verändern",
                                 "Berechnen",
                                 "Anzeigen der berechneten Bilder",
                                 "Optionen",
                                 "Info",
                                 "Hilfe"};
  const int buttonX[16] = {0, 5, 38, 66, 94, 122, 155, 183, 211, 244, 272, 305, 333, 361, 394, 610};
  std::string script;
  for (int k = 1; k <= 15; ++k) script += "move " + std::to_string(buttonX[k] + 12) + " 12\nwait 5\nsnap h" + std::to_string(k) + ".png\n";
  script += "move 34 12\nwait 5\nsnap gap.png\n";
  const RunResult r = Run(script, {"800x600"});
  EXPECT_EQ(r.exitCode, 3) << r.err;
  for (int k = 1; k <= 15; ++k) EXPECT_TRUE(StatusIs(Snap(std::string("h").append(std::to_string(k)).append(".png")), Cp437(names[k]))) << k;
  EXPECT_TRUE(StatusIs(Snap("gap.png"), Cp437("Bitte wählen")));
}

}  // namespace

namespace {

// Esc in each question of the saving commands writes nothing and brings the work screen back.
TEST_F(Session, EscInTheSavingDialogsWritesNothing) {
  const std::string script = LoadPairScript() +
                             "click 250 12\nwait 50\nclick 160 130\nclick 480 130\nkey Enter\nwait 50\n"
                             "click 310 12\nmove 600 300\n"
                             "click 190 12\nwait 50\nkey Esc\nwait 50\n"                      // all frames: name
                             "click 220 12\nwait 50\nkey Esc\nwait 20\nkey Esc\nwait 50\n"  // some frames
                             "click 220 12\nwait 50\ntype 2\nkey Enter\nwait 20\ntype 1\nkey Enter\nwait 50\n"
                             "click 130 12\nwait 50\nkey Esc\nwait 50\n"                      // save as
                             "click 400 12\nwait 50\nkey Esc\nwait 50\n"                      // info
                             "click 250 12\nwait 50\nkey Esc\nwait 50\n"                      // add points
                             "move 600 300\nsnap 01back.png\n";
  const RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, "tone"), 0) << r.err;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"01back.png", "CAT.BMP", "FACE.BMP", "qvscript.txt"}));
  EXPECT_EQ(AvailableButtons(Snap("01back.png")), Everything);
}

}  // namespace

namespace {

// Moving one point and deleting another after a computation: the frames no longer match, and
// the saved project holds the moved point alone.
TEST_F(Session, EditedPointsReachTheProjectAndOutdateTheFrames) {
  const std::string script = LoadPairScript() +
                             "click 250 12\nwait 50\nclick 160 130\nclick 480 130\nclick 100 100\nclick 420 100\n"
                             "key Enter\nwait 50\nclick 310 12\nmove 600 300\n"
                             "click 280 12\nwait 50\nclick 160 130\nclick 200 150\nclick 520 160\n"
                             "click 100 100\nkey Backspace\nkey Enter\nwait 50\nmove 600 300\nsnap 01edited.png\n" +
                             ProjectDialogScript(100, "EDIT.QVX");
  const RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, "tone"), 0) << r.err;
  const PngImage edited = Snap("01edited.png");
  EXPECT_EQ(AvailableButtons(edited), WithPoints);
  EXPECT_EQ(edited.At(199, 149), (Rgb{255, 0, 0}));  // the new start marker
  EXPECT_EQ(edited.At(519, 161), (Rgb{255, 0, 0}));  // the new end marker
  EXPECT_NE(edited.At(159, 129), (Rgb{255, 0, 0}));  // the old start marker is gone
  EXPECT_NE(edited.At(99, 99), (Rgb{255, 0, 0}));    // so is the deleted point's
  const std::vector<uint8_t> project = FileBytes(fs::path(folder) / "EDIT.QVX");
  ASSERT_EQ(project.size(), 25u + 11 + 10 + 14);
  auto word = [&](size_t at) { return project[at] | project[at + 1] << 8; };
  EXPECT_EQ(word(36), 1);
  EXPECT_EQ(word(38), 200);
  EXPECT_EQ(word(40), 121);
  EXPECT_EQ(word(42), 200);
  EXPECT_EQ(word(44), 131);
}

}  // namespace

namespace {

// The exit box on the large screen: only a click strictly inside "Ok" ends the program.
TEST_F(Session, ExitBoxOnTheLargeScreen) {
  struct Case {
    int x, y;
    bool exits;
  };
  const Case cases[] = {{336, 301, true},  {394, 319, true},  {335, 310, false}, {395, 310, false},
                        {336, 300, false}, {336, 320, false}, {430, 310, false}, {100, 100, false}};
  for (const Case& c : cases) {
    const RunResult r = Run("click 10 12\nwait 50\nclick " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nwait 50\n",
                            {"800x600"});
    EXPECT_EQ(r.exitCode, c.exits ? 0 : 3) << c.x << ", " << c.y << ": " << r.err;
  }
}

}  // namespace

namespace {

// Frames computed again after a restart from the saved project are the same files.
TEST_F(Session, RestartFromTheProjectGivesTheSameFrames) {
  const std::string first = LoadPairScript() +
                            "click 250 12\nwait 50\nclick 160 130\nclick 480 130\nclick 100 200\nclick 440 180\n"
                            "key Enter\nwait 50\nclick 370 12\nwait 50\ntype 4\nkey Enter\nwait 20\ntype 2\nkey Enter\n"
                            "wait 20\nkey Esc\nwait 20\nkey Esc\nwait 50\nclick 310 12\nmove 600 300\n"
                            "click 190 12\nwait 50\ntype ONE\nkey Enter\nwait 50\n" +
                            ProjectDialogScript(130, "P1.QVX") + "click 10 12\nwait 50\nclick 290 250\nwait 50\n";
  ASSERT_EQ(Run(first).exitCode, 0);
  const std::string second = ProjectDialogScript(75, "D:\\P1.QVX") +
                             "click 310 12\nmove 600 300\nclick 190 12\nwait 50\ntype TWO\nkey Enter\nwait 50\n";
  const RunResult r = Run(second);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  for (int n = 1; n <= 4; ++n) {
    const std::string digits = std::string("0").append(std::to_string(n)).append(".bmp");
    const std::vector<uint8_t> one = FileBytes(fs::path(folder) / ("ONE" + digits));
    ASSERT_EQ(one.size(), 54u + 160 * 120 * 3) << n;
    EXPECT_EQ(FileBytes(fs::path(folder) / ("TWO" + digits)), one) << n;
  }
}

// "Speichere Projekt" answers on the work screen; its message must still be there to read
// while the pointer rests on the button it clicked.
TEST_F(Session, SavingUnderTheProjectNameLeavesItsMessageToRead) {
  const RunResult r = Run(LoadPairScript() + ProjectDialogScript(125, "D:\\P.QVX") +
                          "click 250 12\nwait 50\nclick 100 120\nclick 420 120\nkey Enter\nwait 50\n"
                          "click 100 12\nwait 500\nsnap saved.png\nmove 100 400\nwait 50\nsnap below.png\n");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_TRUE(StatusIs(Snap("saved.png"), "Projekt gespeichert"));
  EXPECT_TRUE(StatusIs(Snap("below.png"), "Projekt gespeichert"));
  EXPECT_TRUE(fs::exists(fs::path(folder) / "P.QVX") || fs::exists(fs::path(folder) / "p.qvx"));
}

}  // namespace
