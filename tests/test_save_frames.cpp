// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/save_frames.h"

#include <gtest/gtest.h>

#include "files/project_file.h"
#include "lang/texts.h"
#include "platform/screen/graphics_kit.h"
#include "platform/host/headless_test.h"
#include "platform/input/keyboard_sound.h"
#include "tests/app_screen_helpers.h"
#include "platform/dos/write_faults.h"
#include "tests/files_fixture.h"

namespace {

using namespace files_test;

TEST(FrameFileName, FolderBaseAndTwoDigits) {
  struct Case {
    const char* dir;
    const char* base;
    int frame;
    const char* name;
  };
  const Case cases[] = {
      {"\\BILDER", "haus", 1, "\\BILDER\\haus01.bmp"},
      {"\\BILDER", "haus", 8, "\\BILDER\\haus08.bmp"},
      {"\\BILDER", "haus", 10, "\\BILDER\\haus10.bmp"},
      {"\\BILDER", "haus", 100, "\\BILDER\\haus100.bmp"},
      {"", "morph6", 3, "\\morph603.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameFileName(c.dir, c.base, c.frame), c.name);
}

TEST(FrameNameFits, OnlyPlainEightThreeNames) {
  struct Case {
    const char* base;
    int frame;
    bool fits;
  };
  const Case cases[] = {
      {"haus", 100, true},   {"morph6", 99, true},  {"morph6", 100, false}, {"abcde", 100, true},
      {"a.b", 1, false},     {"ab.cd", 12, false},  {"x", 5, true},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameNameFits(c.base, c.frame), c.fits) << c.base << " " << c.frame;
}

TEST(SavePathMessage, LongFoldersAreShortenedFromTheFront) {
  const std::string prefix = "Das Bild wird im akt. Pfad ";  // 27 + 13 characters around the folder
  struct Case {
    std::string folder;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"\\FOTO\\ALT", "\\FOTO\\ALT"},
      {"\\ABCDEFGHIJKL", "\\ABCDEFGHIJKL"},          // 13: just fits
      {"\\ABCDEFGHIJKLM", "...DEFGHIJKLM"},          // 14: one too many
      {"\\VERY\\LONG\\FOLDER\\NAMES\\HERE", "...NAMES\\HERE"},
  };
  for (const Case& c : cases) {
    const std::string text = SavePathMessage(prefix, c.folder, 53);
    EXPECT_EQ(text, prefix + c.shown + " gespeichert.") << c.folder;
    EXPECT_LE(text.size(), 53u) << c.folder;
  }
  EXPECT_EQ(SavePathMessage("Die 100 Bilder werden im akt. Pfad ", "\\PICS", 50), "Die 100 Bilder werden im akt. Pfad .. gespeichert.");
}

// The folder is shown whole as far as the screen allows: 65 characters at 640 pixels, 75 at
// 800 (the line starts 215 left of the middle), nothing past the screen's edge.
TEST(SaveFramesMessage, HoldsTheLineToTheScreenNotThePanel) {
  const std::string deep = "\\FOTOS\\URLAUB\\ITALIEN\\ROM\\FORUM\\SAEULEN\\KAPITELLE";  // 50 characters
  struct Case {
    int first, last, width;
    std::string folder, text;
  };
  const Case cases[] = {
      {1, 8, 640, "\\PICS\\TIERE", "Die 8 Bilder werden im akt. Pfad \\PICS\\TIERE gespeichert."},
      {3, 3, 640, "\\PICS\\TIERE", "Das Bild wird im akt. Pfad \\PICS\\TIERE gespeichert."},
      {1, 100, 640, "\\FOTOS\\URLAUB\\ROM", "Die 100 Bilder werden im akt. Pfad \\FOTOS\\URLAUB\\ROM gespeichert."},
      {1, 100, 640, deep, "Die 100 Bilder werden im akt. Pfad ...ULEN\\KAPITELLE gespeichert."},
      {1, 100, 800, deep, "Die 100 Bilder werden im akt. Pfad ...\\FORUM\\SAEULEN\\KAPITELLE gespeichert."},
      {1, 8, 800, "", "Die 8 Bilder werden im akt. Pfad  gespeichert."},
  };
  for (const Case& c : cases) {
    const int x = c.width / 2 - 215;
    const std::string text = SaveFramesMessage(c.first, c.last, c.folder, c.width, x);
    EXPECT_EQ(text, c.text) << c.folder << " at " << c.width;
    EXPECT_LE(x + 8 * static_cast<int>(text.size()) + 7, c.width - 1) << "its last pixel stays on the screen";
  }
  EXPECT_EQ(SaveFramesMessage(1, 100, deep, 640, 105).size(), 65u);
  EXPECT_EQ(SaveFramesMessage(1, 100, deep, 800, 185).size(), 75u);
}

// Frame k's pixel (x, y) as stored: the screen's four bytes blue, green, red, 0.
uint8_t FrameByte(int k, int x, int y, int c) { return PatternByte(x + 3 * k, y, c); }

const std::string M = "move 320 400\n";

class SaveFramesTest : public DriveD {
 protected:
  static constexpr int Fw = 8, Fh = 5, N = 4;

  void SetUp() override {
    DriveD::SetUp();
    EnsureFrameStore();
    ASSERT_TRUE(SelectDrive(4));
    ASSERT_EQ(CurrentDrive(), 4);
  }

  // Every dialog swallows a key typed before it opened; a pointer move lets the script wait
  // until the dialog reads the mouse.
  void Start(const std::string& script) {
    HostStartHeadlessForTest(script, folder.string());
    uint8_t bytesPerPixel = 0, status = 0;
    SetTrueColorMode(App.screenWidth, App.screenHeight, bytesPerPixel, status);
    ASSERT_EQ(status, 0);
    App.frameCount = N;
    App.imageWidth = Fw;
    App.imageHeight = Fh;
    App.frameWidth = Fw;
    App.frameHeight = Fh;
    App.frameBytes = 4 * Fw * Fh;
    App.frameBase = 6 * Fw * Fh;
    App.frameOffsetX = static_cast<int16_t>((App.screenWidth - Fw) / 2);
    App.frameOffsetY = static_cast<int16_t>((App.screenHeight - Fh) / 2);
    App.framesComputed = true;
    Bytes row(4 * Fw);
    for (int k = 1; k <= N; ++k) {
      for (int y = 0; y < Fh; ++y) {
        for (int x = 0; x < Fw; ++x) {
          for (int c = 0; c < 3; ++c) row[4 * x + c] = FrameByte(k, x, y, c);
          row[4 * x + 3] = 0;
        }
        XmsWrite(4 * Fw, row.data(), App.frameBase + (k - 1) * App.frameBytes + 4 * Fw * y);
      }
    }
  }

  // The file the frame must give: the 54-byte header, then the rows bottom up.
  static Bytes ExpectedFile(int k) {
    const int stride = 3 * Fw;
    Bytes b(54 + stride * Fh, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLe(b, 10, 54, 4);
    PutLe(b, 14, 40, 4);
    PutLe(b, 18, Fw, 4);
    PutLe(b, 22, Fh, 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, 24, 2);
    PutLe(b, 34, stride * Fh, 4);
    for (int y = 0; y < Fh; ++y)
      for (int x = 0; x < Fw; ++x)
        for (int c = 0; c < 3; ++c) b[54 + stride * (Fh - 1 - y) + 3 * x + c] = FrameByte(k, x, y, c);
    return b;
  }

  std::vector<std::string> FilesThere() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static int Beeps() {
    const std::string tones = HostRecordedTones();
    int count = 0;
    for (size_t at = tones.find("1000:60"); at != std::string::npos; at = tones.find("1000:60", at + 1)) ++count;
    return count;
  }
};

TEST_F(SaveFramesTest, AllFramesUnderTheTypedName) {
  Start(M + "type haus\nkey Enter\n");
  SaveAllFramesCommand();
  EXPECT_EQ(App.frameBaseName, "haus");
  EXPECT_TRUE(App.redrawRequested);
  EXPECT_EQ(FilesThere(), (std::vector<std::string>{"haus01.bmp", "haus02.bmp", "haus03.bmp", "haus04.bmp"}));
  for (int k = 1; k <= N; ++k) EXPECT_EQ(ReadHostFile(Host(FrameFileName("", "haus", k).substr(1))), ExpectedFile(k)) << k;
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(SaveFramesTest, CancelledNameKeepsTheEarlierOneOrSavesNothing) {
  App.frameBaseName = "alt";
  Start(M + "key Esc\n");
  App.frameBaseName = "alt";
  SaveFrames(2, 2);
  EXPECT_EQ(FilesThere(), (std::vector<std::string>{"alt02.bmp"}));

  Start(M + "key Esc\n");
  App.frameBaseName.clear();
  SaveFrames(1, N);
  EXPECT_EQ(FilesThere(), (std::vector<std::string>{"alt02.bmp"}));
}

TEST_F(SaveFramesTest, SomeFramesAsksForTheRange) {
  struct Case {
    std::string script;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {M + "type 3\nkey Enter\n" + M + "type 3\nkey Enter\n" + M + "type one\nkey Enter\n", {"one03.bmp"}},
      {M + "type 2\nkey Enter\n" + M + "type 4\nkey Enter\n" + M + "type two\nkey Enter\n",
       {"two02.bmp", "two03.bmp", "two04.bmp"}},
      // 300 is beyond N and asked again; a last frame before the first saves nothing.
      {M + "type 300\nkey Enter\n" + M + "type 3\nkey Enter\n" + M + "type 1\nkey Enter\n", {}},
      {M + "key Esc\n" + M + "type 2\nkey Enter\n", {}},
      {M + "type 9\nkey Enter\n" + M + "type 1\nkey Enter\n" + M + "type 0\nkey Enter\n", {}},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    App.frameBaseName.clear();
    Start(c.script);
    SaveSomeFramesCommand();
    EXPECT_EQ(FilesThere(), c.files) << c.script;
    EXPECT_TRUE(App.redrawRequested);
  }
}

TEST_F(SaveFramesTest, EveryFrameThatCannotBeCreatedIsReportedAndTheRestTried) {
  Start(M + "type haus\nkey Enter\n");
  App.startDir = "\\NOWHERE";
  SaveAllFramesCommand();
  EXPECT_EQ(Beeps(), N);
  EXPECT_TRUE(FilesThere().empty());
}

// A failure waits for nothing: each failed frame has its text and beep, the next frames are
// still saved, and the last failure is handed to the rebuilt work screen, which keeps it.
TEST_F(SaveFramesTest, TheLastFailureIsHeldForTheRebuildWithoutAWait) {
  fs::create_directory(folder / "haus02.bmp");  // frame 2 cannot be made
  App.frameBaseName.clear();
  App.heldStatus.clear();
  Start(M + "type haus\nkey Enter\n");
  SaveAllFramesCommand();
  EXPECT_EQ(App.heldStatus, Text(TextId::SaveFailed) + "\\haus02.bmp");
  EXPECT_TRUE(App.redrawRequested);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(FilesThere(), (std::vector<std::string>{"haus01.bmp", "haus02.bmp", "haus03.bmp", "haus04.bmp"}));
  EXPECT_TRUE(fs::is_directory(folder / "haus02.bmp"));

  App.heldStatus.clear();
  Start(M + "type haus\nkey Enter\n");
  SaveFrames(3, 4);
  EXPECT_EQ(App.heldStatus, "") << "a save without failures holds nothing";
}

// Frame 100 of a six-character base would be cut to frame 10's name and overwrite it.
TEST_F(SaveFramesTest, FrameHundredNeverOverwritesFrameTen) {
  Start(M + "type morph6\nkey Enter\n");
  App.frameCount = 100;
  Bytes row(4 * Fw);
  for (int k : {10, 100}) {
    for (int y = 0; y < Fh; ++y) {
      for (int x = 0; x < Fw; ++x)
        for (int c = 0; c < 4; ++c) row[4 * x + c] = c < 3 ? FrameByte(k, x, y, c) : 0;
      XmsWrite(4 * Fw, row.data(), App.frameBase + (k - 1) * App.frameBytes + 4 * Fw * y);
    }
  }
  SaveFrames(10, 100);
  EXPECT_FALSE(KeyPressed()) << "a key was left for the next command";
  EXPECT_EQ(ReadHostFile(Host("morph610.bmp")), ExpectedFile(10));
  EXPECT_EQ(FilesThere().size(), 90u);  // 10 ... 99
  EXPECT_EQ(Beeps(), 1);
}

// A full disk: no frame reported as saved, and no incomplete file left behind.
TEST_F(SaveFramesTest, FullDiskLeavesNoFrameFiles) {
  Start(M + "type haus\nkey Enter\n");
  {
    FileSizeLimit limit(100);
    SaveAllFramesCommand();
  }
  EXPECT_EQ(Beeps(), N);
  EXPECT_TRUE(FilesThere().empty());
}

// A disk that fills at any stage of frame f: frames before it are saved, frame f and every
// later one are reported, and the frames saved under those names before stay as they were.
TEST_F(SaveFramesTest, AFullDiskAtEveryStageKeepsTheEarlierFrames) {
  // What a frame of 8 x 5 costs in writes: the whole file at once, its 54-byte header and
  // five rows of 24 bytes.
  constexpr int64_t PerFrame = 54 + 120;
  const struct {
    const char* what;
    WriteFault fault;
    int64_t count;
    int firstFailed;
  } cases[] = {
      {"the first byte", WriteFault::AfterBytes, 0, 1},
      {"between B and M", WriteFault::AfterBytes, 1, 1},
      {"the header fields", WriteFault::AfterBytes, 30, 1},
      {"the rows", WriteFault::AfterBytes, 100, 1},
      {"the last byte", WriteFault::AfterBytes, PerFrame - 1, 1},
      {"the rows of frame 3", WriteFault::AfterBytes, 2 * PerFrame + 100, 3},
      {"creating frame 1", WriteFault::AtCreate, 1, 1},
      {"creating frame 3", WriteFault::AtCreate, 3, 3},
      {"naming frame 1", WriteFault::AtCommit, 1, 1},
      {"naming frame 4", WriteFault::AtCommit, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 1; k <= N; ++k) WriteHostFile(Host("haus0" + std::to_string(k) + ".bmp"), Bytes(3, static_cast<uint8_t>(k)));
    App.frameBaseName.clear();
    Start(M + "type haus\nkey Enter\n");
    InjectWriteFault(c.fault, c.count);
    SaveAllFramesCommand();
    InjectWriteFault(WriteFault::None);
    EXPECT_EQ(Beeps(), N - c.firstFailed + 1);
    EXPECT_EQ(FilesThere(), (std::vector<std::string>{"haus01.bmp", "haus02.bmp", "haus03.bmp", "haus04.bmp"}));
    for (int k = 1; k <= N; ++k) {
      const Bytes file = ReadHostFile(Host("haus0" + std::to_string(k) + ".bmp"));
      EXPECT_EQ(file, k < c.firstFailed ? ExpectedFile(k) : Bytes(3, static_cast<uint8_t>(k))) << k;
    }
  }
}

// ---- The real program ------------------------------------------------------------------

class SaveFrameScreens : public ProgramRuns {
 protected:
  // The sample pair with three points and five frames, as a project on D:.
  void WriteSampleProject() {
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets/FACE.BMP", folder / "FACE.BMP");
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets/CAT.BMP", folder / "CAT.BMP");
    AppState app;
    app.images[1].fileName = "D:\\FACE.BMP";
    app.images[2].fileName = "D:\\CAT.BMP";
    app.pointCount = 3;
    const int16_t p[3][5] = {{120, 110, 200, 120, 40}, {190, 110, 60, 100, 30}, {160, 190, 150, 170, 50}};
    for (int i = 0; i < 3; ++i) {
      ControlPoint& c = app.points[i + 1];
      c.startX = p[i][0], c.startY = p[i][1], c.endX = p[i][2], c.endY = p[i][3], c.radius = p[i][4];
      c.startTransl = 0.1f * i;
      c.endTransl = 1.0f;
    }
    app.frameCount = 5;
    const Bytes bytes = EncodeProject(app);
    WriteHostFile(folder / "P.QVX", bytes);
  }
  static std::string ComputeProject() {
    return ClickButton(3) + PickFile("d:\\p.qvx") + "wait 50\n" + ClickButton(11) + "wait 200\n";
  }
  static std::string Answer(const std::string& keys) { return "move 320 400\n" + keys + "key Enter\n"; }
};

// The program's frames, through the screen and back, are the renderer's bytes.
TEST_F(SaveFrameScreens, AllAndSomeFramesAreTheRenderersBytes) {
  WriteSampleProject();
  const std::string script = ComputeProject() + ClickButton(7) + Answer("type haus\n") + "wait 100\n" +
                             ClickButton(8) + Answer("type 2\n") + Answer("type 3\n") +
                             Answer("key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype some\n") +
                             "wait 100\n" + ExitProgram();
  const RunResult r = Run(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path out = folder / "render";
  fs::create_directory(out);
  const RunResult render =
      RunCommand({QVELOR_RENDER_BINARY, (folder / "P.QVX").string(), "-o", out.string(), "--name", "haus", "--quiet"},
                 Env(), folder.string());
  ASSERT_EQ(render.exitCode, 0) << render.err;
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "haus0" + std::to_string(k) + ".bmp";
    ASSERT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(fs::file_size(folder / name), 230454u) << name;
    EXPECT_TRUE(ReadHostFile(folder / name) == ReadHostFile(out / name)) << name;
  }
  for (int k : {2, 3}) {
    const std::string name = "some0" + std::to_string(k) + ".bmp";
    EXPECT_TRUE(ReadHostFile(folder / name) == ReadHostFile(out / ("haus0" + std::to_string(k) + ".bmp"))) << name;
  }
  EXPECT_FALSE(ReadHostFile(folder / "haus01.bmp") == ReadHostFile(folder / "haus03.bmp"));  // a real morph
  EXPECT_FALSE(fs::exists(folder / "some01.bmp"));
  EXPECT_FALSE(fs::exists(folder / "some04.bmp"));
  EXPECT_EQ(CountOf(r.err, "tone 1000"), 0);
}

// Every frame is reported with its beep, none is left behind, and the program carries on.
TEST_F(SaveFrameScreens, FullDiskReportsEveryFrame) {
  WriteSampleProject();
  const RunResult r =
      RunOnFullDisk(ComputeProject() + ClickButton(7) + Answer("type haus\n") + "wait 100\n" + ExitProgram(), 64);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(CountOf(r.err, "tone 1000"), 5);
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find("haus"), std::string::npos) << e.path();
}

// After a save with a failure the work screen is rebuilt at once and keeps the failure on its
// status line, though the rebuild puts the pointer on the start image, until the pointer
// shows something else there: here a button's name, with no key pressed.
TEST_F(SaveFrameScreens, TheLastFailureStaysUntilThePointerShowsAnotherText) {
  WriteSampleProject();
  fs::create_directory(folder / "haus02.bmp");  // frame 2 cannot be made
  apptest::StartWorkScreen("");
  const std::vector<Rgb> failure = apptest::ReferenceStatus(Text(TextId::SaveFailed) + "\\haus02.bmp");
  const std::vector<Rgb> named = apptest::ReferenceStatus(App.commandNames[2]);
  const RunResult r = Run(ComputeProject() + ClickButton(7) + Answer("type haus\n") + "wait 200\nsnap held.png\n" +
                          "move 170 110\nwait 50\nsnap moved.png\nmove 50 14\nwait 50\nsnap named.png\n" +
                          ExitProgram());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(CountOf(r.err, "tone 1000"), 1);
  EXPECT_TRUE(fs::exists(folder / "haus05.bmp"));
  for (const char* snap : {"held.png", "moved.png", "named.png"}) {
    PngImage png;
    ASSERT_TRUE(Snap(snap, png)) << snap;
    EXPECT_TRUE(apptest::SameRegion(apptest::StatusOf(png), snap == std::string("named.png") ? named : failure))
        << snap;
  }
}

}  // namespace
