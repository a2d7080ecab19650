// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "files/frame_store.h"
#include "platform/host/headless_test.h"
#include "platform/settings.h"
#include "platform/cp437.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

// Checks how the program starts and ends, from two sides. Some tests call the start-up functions
// in this process; the others run the whole program with a script of clicks and snaps and judge
// its exit code, output and pictures. Exit code 0 is an end the program chose itself, 1 a refused
// setting, and 3 a script that ran out while the program was still running. The last test replaces
// the process-wide settings and App, and sets both before it calls StartUp.
TEST(StartUp, OnlyASingleParameterIsLookedAt) {
  struct Case {
    std::vector<const char*> args;
    ScreenParameter expected;
  };
  // The match is exact, down to letter case and a trailing blank. An empty string still counts as
  // a parameter and is invalid, while two or more parameters give the default even if the first is
  // valid.
  const Case cases[] = {
      {{}, ScreenParameter::Default},
      {{"800x600"}, ScreenParameter::Large},
      {{"800X600"}, ScreenParameter::Invalid},
      {{"800x600 "}, ScreenParameter::Invalid},
      {{""}, ScreenParameter::Invalid},
      {{"640x480"}, ScreenParameter::Invalid},
      {{"800x600", "more"}, ScreenParameter::Default},
      {{"rubbish", "800x600", "x"}, ScreenParameter::Default},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"QVELOR"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(ReadScreenParameter(static_cast<int>(argv.size()), argv.data()), c.expected)
        << "with " << c.args.size() << " parameters";
  }
}

TEST(StartUp, ProgramFolderKeepsTheBackslash) {
  // The last character goes first, then more until the rest ends in a backslash or is one
  // character long: "QVELOR" shrinks to "Q", and "X" to nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\TOOLS\\PROG.EXE", "D:\\TOOLS\\"},
      {"A:\\M.EXE", "A:\\"},
      {"C:\\HOME\\U\\QV\\BUILD\\QVELOR", "C:\\HOME\\U\\QV\\BUILD\\"},
      {"C:\\QV\\", "C:\\"},  // at least one character always goes
      {"QVELOR", "Q"},
      {"X", ""},
      {"", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(ProgramFolder(path), folder) << path;
}

// The fatal paths write their one line on the terminal and still end with exit code 0,
// before any screen is opened.
TEST(StartUp, FatalPathsWriteTheirLineAndExitWithZero) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string line;
  };
  const Case cases[] = {
      {{"800X600"}, {}, "Ungültiger Parameter! Siehe qvelor.txt"},
      {{"800x601"}, {}, "Ungültiger Parameter! Siehe qvelor.txt"},
      {{}, {{"QVELOR_NO_MOUSE", "1"}}, "Maus??"},
      {{}, {{"QVELOR_XMS_KB", "500"}}, "kein oder zuwenig XMS!"},
      {{}, {{"QVELOR_XMS_KB", "0"}}, "kein oder zuwenig XMS!"},
  };
  for (const Case& c : cases) {
    // Exit code 0 also shows that the script was not played to its end, which would give 3.
    RunResult r = RunQvelor("snap never.png\n", c.args, c.env);
    EXPECT_EQ(r.exitCode, 0) << c.line;
    EXPECT_EQ(r.out, c.line + "\n");
  }
}

// A memory size no driver could offer is refused before anything starts, with the value as
// given; only a readable size of 500 KB or less gets the program's own line.
TEST(StartUp, MemorySizesOutOfRangeAreRefusedAtOnce) {
  // 4194305 is one past the limit. 4294967296 is 2^32, which would wrap to 0 in 32 bits and pass
  // for a readable size, and the next value overflows 64 bits too. The last four are forms that a
  // lenient number parser would take in whole or in part.
  for (const char* value : {"-1", "4294967296", "100000000000000000000", "4194305", "12k", " 12", "0x10", "+5"}) {
    RunResult r = RunQvelor("snap never.png\n", {}, {{"QVELOR_XMS_KB", value}});
    EXPECT_EQ(r.exitCode, 1) << value;
    EXPECT_EQ(r.out, "") << value;
    EXPECT_EQ(r.err, "QVELOR_XMS_KB=" + std::string(value) + ": not a whole number of KB from 0 to 4194304 (the program needs more than 500)\n");
  }
  // The escape byte has to come back as the four characters \x1b, or the message would clear the
  // terminal it is printed on.
  RunResult r = RunQvelor("snap never.png\n", {}, {{"QVELOR_XMS_KB", "\x1b[2J"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("QVELOR_XMS_KB=\\x1b[2J: "), std::string::npos) << r.err;
}

TEST(StartUp, ProgramStartsOnTheScreenItWasAskedFor) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int width, height;
  };
  // 501 KB is the smallest size that starts; 500 gets the fatal line.
  const Case cases[] = {
      {{}, {}, 640, 480},
      {{"800x600"}, {}, 800, 600},
      {{"800x600", "second"}, {}, 640, 480},
      {{}, {{"QVELOR_XMS_KB", "501"}}, 640, 480},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that start.png cannot be left from the case before.
    std::string dir = MakeTempDir();
    RunResult r = RunQvelor("snap start.png\n", c.args, c.env, dir);
    EXPECT_EQ(r.exitCode, 3) << r.err;  // the script ran out, the program was still running
    EXPECT_NE(r.err.find("script ended"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    PngImage snap;
    ASSERT_TRUE(ReadPng(dir + "/start.png", snap));
    EXPECT_EQ(snap.width, c.width);
    EXPECT_EQ(snap.height, c.height);
  }
}

// Button 1 opens the exit confirmation; its "Ok" lies inside 256 < x < 315, 240 < y < 260.
TEST(MainLoop, ConfirmedExitSaysGoodbyeInTextMode) {
  RunResult r = RunQvelor("click 15 15\nclick 280 250\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string(16, ' ') + "... bis zum nächsten Mal mit Quintavelorn ...\n");
}

TEST(MainLoop, CancelledExitRebuildsTheWorkScreen) {
  std::string dir = MakeTempDir();
  // x = 350 lies right of the "Ok", which ends before 315, so this click declines.
  RunResult r = RunQvelor("click 15 15\nclick 350 250\nwait 10\nsnap after.png\n", {}, {}, dir);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "");
  PngImage after;
  ASSERT_TRUE(ReadPng(dir + "/after.png", after));
  // The middle point lies between the columns of the two answers, 280 and 350, where a remnant of
  // the question would be likely to show.
  for (auto [x, y] : {std::pair{100, 100}, {320, 240}, {600, 400}}) {
    EXPECT_EQ(after.At(x, y), (Rgb{240, 255, 255})) << x << ", " << y;
  }
}

// Start-up puts back every default it names, whatever the state held, and reserves the
// whole largest block.
TEST(StartUp, SetsItsDefaultsAndReservesTheLargestBlock) {
  HostSettings settings = Settings();
  settings.xmsKb = 501;
  OverrideSettings(settings);
  HostStartHeadlessForTest("", MakeTempDir());
  App = AppState{};
  // Each value set from here on differs from the one expected after StartUp, so a field it forgot
  // to reset fails its check.
  App.startBlend = 0.5L;
  App.endBlend = 0.6L;
  App.newStartTransl = 0.3L;
  App.newEndTransl = 0.4L;
  App.projectFileName = "C:\\OLD.QVX";
  App.frameBaseName = "OLD";
  App.images[1].fileName = "C:\\A.BMP";
  App.images[2].fileName = "C:\\B.BMP";
  App.newRadius = 99;
  App.drawnRadius = 99;
  App.pointCount = 7;
  App.quitRequested = true;
  App.projectModified = true;
  App.framesComputed = true;
  App.videoModeNeeded = false;
  const char* argv[] = {"QVELOR", "800x600"};
  StartUp(2, const_cast<char**>(argv));
  EXPECT_EQ(App.screenWidth, 800);
  EXPECT_EQ(App.screenHeight, 600);
  EXPECT_TRUE(App.videoModeNeeded);
  EXPECT_FALSE(App.framesComputed);
  // These fractions are exact in binary, so plain equality holds.
  EXPECT_EQ(App.startBlend, 0.25L);
  EXPECT_EQ(App.endBlend, 0.75L);
  EXPECT_EQ(App.newStartTransl, 0.0L);
  EXPECT_EQ(App.newEndTransl, 1.0L);
  EXPECT_EQ(App.projectFileName, "");
  EXPECT_EQ(App.frameBaseName, "");
  EXPECT_EQ(App.images[1].fileName, "");
  EXPECT_EQ(App.images[2].fileName, "");
  EXPECT_EQ(App.newRadius, 20);
  EXPECT_EQ(App.drawnRadius, 20);
  EXPECT_EQ(App.pointCount, 0);
  EXPECT_FALSE(App.quitRequested);
  EXPECT_FALSE(App.projectModified);
  // The size is asserted first because substr(1, 2) throws on an empty string and back() is
  // undefined there.
  ASSERT_GE(App.startDir.size(), 3u);
  EXPECT_EQ(App.startDir.substr(1, 2), ":\\");
  EXPECT_EQ(App.startDir.back(), '\\');
  EXPECT_EQ(App.helpFilePath, App.startDir + "qvelor.txt");
  EXPECT_EQ(App.commandNames[1], "Beenden von Quintavelorn");
  // The name is held in the code page, where the umlaut is one byte, not the two of UTF-8.
  EXPECT_EQ(App.commandNames[9], Cp437("weitere Punkte hinzufügen"));
  EXPECT_EQ(App.commandNames[15], "Hilfe");
  EXPECT_EQ(App.falloff[0], 1.0L);
  EXPECT_NEAR(static_cast<double>(App.falloff[200]), 0.0, 1e-9);
  EXPECT_EQ(App.xmsKb, 501);
  EXPECT_EQ(XmsBlockBytes(), 501u * 1024u);
}
