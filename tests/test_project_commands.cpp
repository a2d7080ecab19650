// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/project_commands.h"

#include <gtest/gtest.h>

#include "files/image_admission.h"
#include "files/image_pair.h"
#include "files/project_file.h"
#include "platform/screen/graphics_kit.h"
#include "platform/host/headless_test.h"
#include "platform/input/mouse.h"
#include "platform/screen/screen_state.h"
#include "platform/screen/vga_screen.h"
#include "platform/dos/write_faults.h"
#include "tests/files_fixture.h"

namespace {

using namespace files_test;

// The count runs from the last Start, which begins a new recording: two failures after one Start
// give 2, while a loop that calls Start in each round expects 1 each time.
int Beeps() {
  const std::string tones = HostRecordedTones();
  int count = 0;
  for (size_t at = tones.find("1000:60"); at != std::string::npos; at = tones.find("1000:60", at + 1)) ++count;
  return count;
}

// The selector's name field starts out holding the pattern "*.qvx".
std::string Typed(const std::string& name) {
  // One Backspace for each of the five characters of the pattern; with fewer, its rest would stay
  // in front of the typed name.
  std::string keys;
  for (int i = 0; i < 5; ++i) keys += "key Backspace\n";
  return keys + "type " + name + "\nkey Enter\n";
}

// The commands are called directly in this process. They work on the global App, so a test sets
// the fields it needs, calls Start with the keys and clicks the command will read, runs the
// command and then looks at App, the screen, the recorded tones and the files on drive D.
class ProjectCommands : public DriveD {
 protected:
  void SetUp() override {
    DriveD::SetUp();
    EnsureFrameStore();
    App.xmsKb = 16384;
    // Drive 4 is D:, counted from 1 for A:. Saving can change the current folder, so each test
    // goes back to the root; a typed proj\neu.qvx then means D:\PROJ\neu.qvx.
    ASSERT_TRUE(SelectDrive(4));
    ASSERT_TRUE(ChangeDirectory("\\"));
  }
  void TearDown() override {
    // App outlives the test, so the picture files are closed here, before the base class ends the
    // drive they lie on.
    BmpClose(App.images[1].bmp);
    BmpClose(App.images[2].bmp);
    DriveD::TearDown();
  }

  // The work screen as the workspace leaves it: true colour, the mouse in eighths of a pixel.
  void Start(const std::string& script) {
    HostStartHeadlessForTest(script, folder.string());
    uint8_t bytesPerPixel = 0, status = 0;
    SetTrueColorMode(App.screenWidth, App.screenHeight, bytesPerPixel, status);
    ASSERT_EQ(status, 0);
    MouseReset();
    // The window ends at the last pixel, not at the width: for 640 by 480 the limits are 639 * 8 =
    // 5112 and 479 * 8 = 3832.
    MouseSetWindow(0, 0, (App.screenWidth - 1) * 8, (App.screenHeight - 1) * 8);
  }

  void WriteProject(const std::string& hostName, const std::string& a, const std::string& b) {
    // The project is encoded from App itself, which is put back afterwards, so writing a file does
    // not load it. Fields not set here go into the file with the values App holds at the time.
    AppState saved = App;
    App.images[1].fileName = a;
    App.images[2].fileName = b;
    App.pointCount = 2;
    // Points and images are counted from 1. The radius of 77 in the last point lets a load show
    // that it read the points to their end.
    App.points[1].startX = 3;
    App.points[2].radius = 77;
    App.frameCount = 12;
    App.displayScale = 2;
    App.startBlend = 0;
    App.endBlend = 1;
    const Bytes bytes = EncodeProject(App);
    App = saved;
    WriteHostFile(Host(hostName), bytes);
  }

  // Both pictures have the same size, which a pair needs: the 8 by 5 TALL.BMP beside an 8 by 4
  // picture is refused further down.
  void WritePair() {
    WriteHostFile(Host("A.BMP"), MakeBmp({.width = 8, .height = 4}));
    WriteHostFile(Host("B.BMP"), MakeBmp({.width = 8, .height = 4}));
  }
};

TEST_F(ProjectCommands, ExitOnlyOnAClickStrictlyInsideOk) {
  struct Case {
    int x, y;
    bool exits;
  };
  // The edges are x = 255 and 315, y = 240 and 260, and a click on an edge does not count. So 256
  // and 314 exit, 255 and 315 do not, and likewise 241 and 259 against 240 and 260.
  const Case cases[] = {
      {290, 250, true},  {256, 250, true},  {314, 259, true},   {256, 241, true},
      {255, 250, false}, {250, 245, false}, {315, 250, false},  {290, 240, false},
      {290, 260, false}, {350, 250, false}, {10, 10, false},
  };
  for (const Case& c : cases) {
    Start("click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    // Cleared first, so that the check below shows the command itself asking for the redraw,
    // whichever way it was answered.
    App.redrawRequested = false;
    EXPECT_EQ(ExitCommand(), c.exits) << c.x << "," << c.y;
    EXPECT_TRUE(App.redrawRequested);
  }
}

TEST_F(ProjectCommands, ExitDarkensEveryOddColumnAndRow) {
  Start("click 350 250\n");
  // A white screen makes the pattern readable: a pixel stays white where both its column and its
  // row are even, as at (638, 478), and one odd coordinate is enough to darken it, as at (3, 2) or
  // (0, 479).
  FillBox(0, 0, App.screenWidth, App.screenHeight, 255, 255, 255);
  ExitCommand();
  auto white = [](int x, int y) {
    // GetPixel hands the colours back in the order blue, green, red.
    uint8_t b = 0, g = 0, r = 0;
    GetPixel(x, y, b, g, r);
    return b == 255 && g == 255 && r == 255;
  };
  EXPECT_TRUE(white(0, 0));
  EXPECT_TRUE(white(2, 2));
  EXPECT_TRUE(white(638, 478));
  EXPECT_FALSE(white(1, 0));
  EXPECT_FALSE(white(0, 1));
  EXPECT_FALSE(white(3, 2));
  EXPECT_FALSE(white(639, 0));
  EXPECT_FALSE(white(0, 479));
}

TEST_F(ProjectCommands, NewProjectEmptiesAndClosesTheSlots) {
  WritePair();
  Start("");
  ASSERT_EQ(OpenAndLoadImage(1, Dos("A.BMP")), ImageRefusal::None);
  ASSERT_EQ(OpenAndLoadImage(2, Dos("B.BMP")), ImageRefusal::None);
  App.images[1].fileName = Dos("A.BMP");
  App.images[2].fileName = Dos("B.BMP");
  App.pointCount = 3;
  App.frameCount = 20;
  App.projectFileName = Dos("P.QVX");
  App.framesComputed = true;
  // The names, the open files, the points and the computed frames go, while the frame count of 20
  // stays: it is an option and not part of the project's content.
  NewProjectCommand();
  for (int n : {1, 2}) {
    EXPECT_TRUE(App.images[n].fileName.empty()) << n;
    EXPECT_FALSE(App.images[n].bmp.IsOpen) << n;
  }
  EXPECT_EQ(App.pointCount, 0);
  EXPECT_EQ(App.frameCount, 20);
  EXPECT_TRUE(App.projectFileName.empty());
  EXPECT_FALSE(App.framesComputed);
  EXPECT_TRUE(App.redrawRequested);
}

TEST_F(ProjectCommands, SavingUnderTheCurrentNameClearsTheModifiedFlag) {
  Start("");
  App.images[1].fileName = "D:\\A.BMP";
  App.projectFileName = Dos("P.QVX");
  App.projectModified = true;
  SaveProjectCommand();
  EXPECT_FALSE(App.projectModified);
  // The expected bytes are encoded after the save, so they hold the state App was left in. The
  // empty script shows that saving under a known name asks for no key.
  EXPECT_EQ(ReadHostFile(Host("P.QVX")), EncodeProject(App));
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(ProjectCommands, AProjectThatCannotBeWrittenStaysModified) {
  Start("");
  // The folder NOWHERE does not exist, so the file cannot even be created. The second attempt
  // below can create its file but runs out of room after 10 bytes.
  App.projectFileName = Dos("NOWHERE\\P.QVX");
  App.projectModified = true;
  SaveProjectCommand();
  EXPECT_TRUE(App.projectModified);
  EXPECT_EQ(Beeps(), 1);
  {
    FileSizeLimit limit(10);  // a full disk
    App.projectFileName = Dos("FULL.QVX");
    SaveProjectCommand();
  }
  EXPECT_TRUE(App.projectModified);
  EXPECT_EQ(Beeps(), 2);
}

// A disk that fills at any stage of the save: reported, the project stays unsaved, the one on
// disk before (longer or shorter than the new one) stays byte for byte, and nothing else is left.
TEST_F(ProjectCommands, AFullDiskAtEveryStageKeepsTheProjectOnDisk) {
  // With AfterBytes the count is how many bytes get through before writing fails. The new project
  // has 83, so 82 loses just the last one, and 100 can be reached only if bytes of a longer
  // earlier file are written after it.
  const struct {
    const char* what;
    WriteFault fault;
    int64_t count;
  } cases[] = {
      {"creating", WriteFault::AtCreate, 1},      {"the first byte", WriteFault::AfterBytes, 0},
      {"the signature", WriteFault::AfterBytes, 5}, {"the points", WriteFault::AfterBytes, 40},
      {"the last byte", WriteFault::AfterBytes, 82}, {"copying the old tail", WriteFault::AfterBytes, 100},
      {"naming", WriteFault::AtCommit, 1},
  };
  // 30 bytes are fewer than the 83 of the new project and 500 are more, so both a growing and a
  // shrinking project are tried.
  for (const Bytes& earlier : {Bytes(30, 0x55), Bytes(500, 0x66)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(earlier.size()) + " bytes before");
      WriteHostFile(Host("P.QVX"), earlier);
      Start("");
      App.images[1].fileName = "D:\\BILDER\\A.BMP";
      App.images[2].fileName = "D:\\BILDER\\B.BMP";
      // The 83 bytes: 14 up to the first name, two names of 15 with a length byte between them, 10
      // for the counts and options, and 14 for each of the two points.
      App.pointCount = 2;  // 83 bytes
      App.projectFileName = Dos("P.QVX");
      App.projectModified = true;
      InjectWriteFault(c.fault, c.count);
      SaveProjectCommand();
      // Taken away before anything else is written, or the next round could fail while putting its
      // earlier file in place.
      InjectWriteFault(WriteFault::None);
      if (c.count == 100 && earlier.size() < 83) continue;  // no tail to copy: the save succeeds
      EXPECT_TRUE(App.projectModified);
      EXPECT_EQ(Beeps(), 1);
      EXPECT_EQ(ReadHostFile(Host("P.QVX")), earlier);
      // One entry in the folder means that P.QVX is alone and no half-written helper file stayed
      // behind.
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
  }
}

TEST_F(ProjectCommands, SaveAsTakesTheNewNameAndItsFolder) {
  fs::create_directory(Host("PROJ"));
  Start(Typed("proj\\neu.qvx"));
  App.projectModified = true;
  // Emptied so that the \PROJ found afterwards must come from this save. The folder is noted in
  // capitals although it was typed small, while the file name stays as typed.
  App.startDir = "";
  SaveProjectAsCommand();
  EXPECT_EQ(App.projectFileName, "D:\\PROJ\\neu.qvx");
  EXPECT_EQ(App.startDir, "\\PROJ");
  EXPECT_FALSE(App.projectModified);
  EXPECT_TRUE(App.videoModeNeeded);
  EXPECT_TRUE(App.redrawRequested);
  EXPECT_EQ(ReadHostFile(Host("PROJ/neu.qvx")), EncodeProject(App));
}

TEST_F(ProjectCommands, SaveAsCancelledOrFailedKeepsTheEarlierName) {
  Start("key Esc\n");
  App.projectFileName = "D:\\OLD.QVX";
  SaveProjectAsCommand();
  EXPECT_EQ(App.projectFileName, "D:\\OLD.QVX");

  // The failure is shown on the selection screen until a key is pressed.
  Start(Typed("neu.qvx") + "key Enter\n");
  App.projectModified = true;
  {
    FileSizeLimit limit(10);
    SaveProjectAsCommand();
  }
  // The new name is taken over only by a save that worked. Otherwise the next plain save would go
  // to a file that was never written.
  EXPECT_EQ(App.projectFileName, "D:\\OLD.QVX");
  EXPECT_TRUE(App.projectModified);
  EXPECT_EQ(Beeps(), 1);
}

// The selection screen shows 34 characters from x = 10; a longer name keeps its end in sight.
TEST_F(ProjectCommands, AFailedSaveShowsTheEndOfALongNameOnTheScreen) {
  fs::create_directories(folder / "ABCDEFGH" / "ABCDEFGH" / "ABCDEFGH");
  // 42 characters, so the first 11, "D:\ABCDEFGH", give way to the dots: "..." and the last 31
  // make the 34 that fit. The name is typed without "D:\", as the root is the current folder.
  const std::string name = "D:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\LONGNAME.QVX";
  Start(Typed(name.substr(3)) + "key Enter\n");
  {
    FileSizeLimit limit(10);
    SaveProjectAsCommand();
  }
  ASSERT_EQ(Beeps(), 1);
  // Copies eight lines of 320 bytes, the height of one text row. It has to be a copy, because the
  // expected picture is drawn over the same screen memory next.
  const auto row = [](int y) { return std::vector<uint8_t>(&Screen().vga[320 * y], &Screen().vga[320 * (y + 8)]); };
  const std::vector<uint8_t> shown = row(20);
  DrawSelectionBackdrop();
  VgaDrawText("..." + name.substr(name.size() - 31), 10, 20, 12);
  EXPECT_TRUE(shown == row(20)) << "the name's row is not \"...\" and its last 31 characters";
}

TEST_F(ProjectCommands, LoadReadsTheProjectAndItsImages) {
  WritePair();
  WriteProject("P.QVX", "D:\\A.BMP", "D:\\B.BMP");
  Start(Typed("p.qvx"));
  App.framesComputed = true;
  LoadProjectCommand();
  EXPECT_EQ(App.projectFileName, "D:\\P.QVX");
  EXPECT_EQ(App.images[1].fileName, "D:\\A.BMP");
  EXPECT_EQ(App.images[2].fileName, "D:\\B.BMP");
  EXPECT_TRUE(App.images[1].bmp.IsOpen);
  EXPECT_TRUE(App.images[2].bmp.IsOpen);
  EXPECT_EQ(App.imageWidth, 8);
  EXPECT_EQ(App.imageHeight, 4);
  // The frames begin behind the two pictures: each takes 8 * 4 pixels of three bytes, 96 in all,
  // so the base is 192.
  EXPECT_EQ(App.frameBase, 6 * 8 * 4);
  EXPECT_EQ(App.pointCount, 2);
  EXPECT_EQ(App.points[2].radius, 77);
  EXPECT_EQ(App.frameCount, 12);
  EXPECT_EQ(App.displayScale, 2);
  // Set before the load, since frames computed from the earlier pictures do not belong to the new
  // pair.
  EXPECT_FALSE(App.framesComputed);
  EXPECT_TRUE(App.videoModeNeeded);
  EXPECT_TRUE(App.redrawRequested);
}

TEST_F(ProjectCommands, AMissingOrRefusedImageEmptiesBothSlotsButKeepsPointsAndOptions) {
  WritePair();
  WriteHostFile(Host("TALL.BMP"), MakeBmp({.width = 8, .height = 5}));
  WriteProject("MISSING.QVX", "D:\\A.BMP", "D:\\GONE.BMP");
  WriteProject("TALL.QVX", "D:\\A.BMP", "D:\\TALL.BMP");
  for (const char* project : {"missing.qvx", "tall.qvx"}) {
    Start(Typed(project));
    LoadProjectCommand();
    // The first picture is good in both projects, yet its slot is emptied too: half a pair is not
    // kept.
    for (int n : {1, 2}) {
      EXPECT_TRUE(App.images[n].fileName.empty()) << project << " " << n;
      EXPECT_FALSE(App.images[n].bmp.IsOpen) << project << " " << n;
    }
    EXPECT_EQ(App.pointCount, 2) << project;
    EXPECT_EQ(App.frameCount, 12) << project;
  }
}

// A project folder moved, or copied to another machine: the stored names fail, and the
// pictures are taken from beside the project under their own names.
TEST_F(ProjectCommands, AMovedProjectFindsItsPicturesBesideIt) {
  fs::create_directory(Host("MOVED"));
  WriteHostFile(Host("MOVED/A.BMP"), MakeBmp({.width = 8, .height = 4}));
  WriteHostFile(Host("MOVED/B.BMP"), MakeBmp({.width = 8, .height = 4}));
  // Nothing lies at C:\WORK. Only the file part of each stored name is used again, joined to the
  // folder of the project, and App then holds the names that worked.
  WriteProject("MOVED/P.QVX", "C:\\WORK\\A.BMP", "C:\\WORK\\B.BMP");
  Start(Typed("moved\\p.qvx"));
  LoadProjectCommand();
  EXPECT_EQ(App.images[1].fileName, "D:\\MOVED\\A.BMP");
  EXPECT_EQ(App.images[2].fileName, "D:\\MOVED\\B.BMP");
  EXPECT_TRUE(App.images[1].bmp.IsOpen);
  EXPECT_TRUE(App.images[2].bmp.IsOpen);
  EXPECT_EQ(App.pointCount, 2);
}

// A newer version, a file that ends early and a cancel change nothing but re-read the images.
TEST_F(ProjectCommands, RefusedOrCancelledLoadRereadsTheImagesNamedNow) {
  WritePair();
  WriteProject("P.QVX", "D:\\X.BMP", "D:\\Y.BMP");
  Bytes newer = ReadHostFile(Host("P.QVX"));
  Bytes cut = newer;
  // Byte 12 is the version, right behind the twelve letters of the signature. The other file lacks
  // its last two bytes, so the damage shows only at the end of reading.
  newer[12] = 2;
  cut.resize(cut.size() - 2);
  WriteHostFile(Host("NEWER.QVX"), newer);
  WriteHostFile(Host("CUT.QVX"), cut);
  struct Case {
    std::string script;
    std::string projectName;
  };
  // The two refused files leave the project name as it was; the cancel empties it. All three keep
  // the points and the frame count.
  const Case cases[] = {
      {Typed("newer.qvx"), "D:\\OLD.QVX"},
      {Typed("cut.qvx"), "D:\\OLD.QVX"},
      {"key Esc\n", ""},
  };
  for (const Case& c : cases) {
    Start(c.script);
    App.projectFileName = "D:\\OLD.QVX";
    App.images[1].fileName = Dos("A.BMP");
    App.images[2].fileName = Dos("B.BMP");
    App.pointCount = 1;
    App.frameCount = 8;
    LoadProjectCommand();
    EXPECT_EQ(App.projectFileName, c.projectName) << c.script;
    EXPECT_EQ(App.images[1].fileName, Dos("A.BMP")) << c.script;
    // In the first round the slots have been given names but not opened, so an open file here
    // shows that the command read the pictures again.
    EXPECT_TRUE(App.images[1].bmp.IsOpen) << c.script;
    EXPECT_TRUE(App.images[2].bmp.IsOpen) << c.script;
    EXPECT_EQ(App.pointCount, 1) << c.script;
    EXPECT_EQ(App.frameCount, 8) << c.script;
  }
}

// ---- The real program ------------------------------------------------------------------

class ProjectScreens : public ProgramRuns {
 protected:
  void WritePair() {
    WriteHostFile(folder / "A.BMP", MakeBmp({.width = 320, .height = 240}));
    WriteHostFile(folder / "B.BMP", MakeBmp({.width = 320, .height = 240}));
  }
  // The pointer is moved to (600, 400), below the image rows 29 to 268, so that it cannot differ
  // between two pictures being compared.
  static std::string SnapWork(const std::string& name) {
    return "wait 50\nmove 600 400\nwait 50\nsnap " + name + "\n";
  }
  // The rows of the two images on the work screen.
  static std::vector<Rgb> ImageArea(const PngImage& png) {
    std::vector<Rgb> area;
    for (int y = 29; y < 29 + 240; ++y)
      for (int x = 0; x < png.width; ++x) area.push_back(png.At(x, y));
    return area;
  }
};

// Saved by one run, byte for byte as the layout says; loaded by the next, the same screen.
TEST_F(ProjectScreens, RoundTripThroughTheProgram) {
  WritePair();
  // The first run loads the pair, takes the picture and saves; the second starts with nothing but
  // the files in the folder, so whatever agrees has come through the project file.
  RunResult r = Run(ClickButton(6) + PickFile("d:\\a.bmp") + PickFile("d:\\b.bmp") + SnapWork("saved.png") +
                    ClickButton(5) + PickFile("d:\\p.qvx") + "wait 50\n" + ExitProgram());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Bytes expected = {'Q', 'u', 'i', 'n', 't', 'a', 'v', 'e', 'l', 'o', 'r', 'n', 1, 8};
  for (const char* name : {"D:\\A.BMP", "D:\\B.BMP"}) {
    // The first name's length is already the last of the 14 bytes above; the second name needs its
    // own.
    if (expected.size() > 14) expected.push_back(8);
    expected.insert(expected.end(), name, name + 8);
  }
  // The ten bytes after the names, with numbers of two bytes stored low byte first. They begin
  // with the point count, 0 here, so no points follow and the file ends at 41 bytes.
  for (uint8_t b : {0, 0, 8, 0, 1, 0, 0xC4, 0x09, 0x4C, 0x1D}) expected.push_back(b);
  EXPECT_EQ(ReadHostFile(folder / "p.qvx"), expected);

  r = Run(ClickButton(3) + PickFile("d:\\p.qvx") + SnapWork("loaded.png") + ExitProgram());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  PngImage saved, loaded;
  ASSERT_TRUE(Snap("saved.png", saved));
  ASSERT_TRUE(Snap("loaded.png", loaded));
  ASSERT_EQ(saved.width, 640);
  EXPECT_TRUE(ImageArea(saved) == ImageArea(loaded));
  EXPECT_EQ(CountOf(r.err, "tone 1000"), 0);
}

// A project that cannot be written whole is reported on the selection screen with the beep.
TEST_F(ProjectScreens, FullDiskIsReportedAndNothingCountsAsSaved) {
  WritePair();
  AppState app;
  app.images[1].fileName = "D:\\A.BMP";
  app.images[2].fileName = "D:\\B.BMP";
  app.pointCount = 250;  // 3541 bytes: more than the disk takes
  // Different values in each point keep the bytes of one point from passing for those of another.
  for (int i = 1; i <= 250; ++i) app.points[i].startX = app.points[i].endX = static_cast<int16_t>(i);
  const Bytes project = EncodeProject(app);
  WriteHostFile(folder / "P.QVX", project);
  // The project is loaded and saved again under its own name, so the failing save aims at the only
  // good copy. The extra Enter dismisses the message; without it the clicks to quit would come too
  // early.
  const RunResult r = RunOnFullDisk(ClickButton(3) + PickFile("d:\\p.qvx") + ClickButton(5) + PickFile("d:\\p.qvx") +
                                        "wait 20\nkey Enter\n" + ExitProgram(),
                                    1);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(CountOf(r.err, "tone 1000"), 1);
  EXPECT_EQ(ReadHostFile(folder / "P.QVX"), project);
}

// One point more makes the project outgrow the disk: the save fails and the project on disk,
// which the failed save must not have touched, still loads.
TEST_F(ProjectScreens, AFailedSaveLeavesTheProjectOnDiskWhole) {
  WritePair();
  AppState app;
  app.images[1].fileName = "D:\\A.BMP";
  app.images[2].fileName = "D:\\B.BMP";
  app.pointCount = 70;  // 1021 bytes, one point more is 1035: beyond the 1024 the disk takes
  for (int i = 1; i <= 70; ++i) app.points[i].startX = app.points[i].endX = static_cast<int16_t>(i);
  const Bytes project = EncodeProject(app);
  ASSERT_EQ(project.size(), 1021u);
  WriteHostFile(folder / "P.QVX", project);
  // A point takes a click in each picture, (100, 100) in the left one and (420, 100) in the right
  // one, which begins at x = 320. Esc ends the placing, and button 4 saves under the loaded name
  // without asking.
  const RunResult r = RunOnFullDisk(ClickButton(3) + PickFile("d:\\p.qvx") + ClickButton(9) +
                                        "move 100 100\nwait 20\nclick 100 100\nwait 20\nmove 420 100\nwait 20\n"
                                        "click 420 100\nwait 20\nkey Esc\n" +
                                        ClickButton(4) + "wait 50\n" + ExitProgram(),
                                    1);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(CountOf(r.err, "tone 1000"), 1);
  // The file may be longer than the project, but its first 1021 bytes have to be the old ones.
  const Bytes file = ReadHostFile(folder / "P.QVX");
  ASSERT_GE(file.size(), project.size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 1021), project);
}

// As a user works: load the pair, place two points, compute, save the frames and the project,
// quit; start again, load the project, compute and save: the same frames.
TEST_F(ProjectScreens, ASessionComesBackTheSameAfterARestart) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets/FACE.BMP", folder / "FACE.BMP");
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets/CAT.BMP", folder / "CAT.BMP");
  auto click = [](int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nwait 20\nclick " + at + "\nwait 20\n";
  };
  auto computeAndSave = [](const std::string& base) {
    return ClickButton(11) + "wait 200\n" + ClickButton(7) + "move 320 400\ntype " + base + "\nkey Enter\nwait 100\n";
  };
  // Four clicks, left and right in turn, make two points. The frames are saved before the project,
  // so the second run can be held against frames computed in the session that made it.
  RunResult r = Run(ClickButton(6) + PickFile("d:\\face.bmp") + PickFile("d:\\cat.bmp") + ClickButton(9) +
                    click(100, 100) + click(420, 110) + click(200, 150) + click(500, 160) + "key Esc\n" +
                    computeAndSave("runa") + ClickButton(5) + PickFile("d:\\p.qvx") + ExitProgram());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(fs::exists(folder / "p.qvx"));
  // The point count lies at 14 + 11 + 1 + 10 = 36: the start with the first length, the first
  // name, the second length, the second name.
  EXPECT_EQ(GetLe(ReadHostFile(folder / "p.qvx"), 36, 2), 2u);  // two points, after names of 11 and 10 characters
  r = Run(ClickButton(3) + PickFile("d:\\p.qvx") + computeAndSave("runb") + ExitProgram());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (int k = 1; k <= 8; ++k) {
    const std::string n = "0" + std::to_string(k) + ".bmp";
    ASSERT_TRUE(fs::exists(folder / ("runa" + n))) << k;
    EXPECT_TRUE(ReadHostFile(folder / ("runa" + n)) == ReadHostFile(folder / ("runb" + n))) << k;
  }
  // Without this, two runs that each wrote the same picture eight times would pass as well.
  EXPECT_FALSE(ReadHostFile(folder / "runa01.bmp") == ReadHostFile(folder / "runa04.bmp"));
}

}  // namespace
