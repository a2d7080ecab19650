// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/cp437.h"
#include "platform/host/headless_test.h"
#include "platform/host/host.h"
#include "platform/host/key_buffer.h"
#include "platform/host/script.h"
#include "platform/input/keyboard_sound.h"
#include "platform/screen/screen_state.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace {

// Checks the scripts that drive the program without a display, at three levels. Parsing turns text
// into ScriptEvents, which are compared by effect and source line. In-process tests load a script
// with HostStartHeadlessForTest and then call the input functions themselves, because an event
// takes effect when a reading asks for it and time is a virtual clock. Whole runs through
// RunQvelor are judged by exit code, both output streams and snapshots: 3 means the script ended,
// got stuck or could not be read, 0 is the program's own end. The last tests cover the helpers
// those runs depend on.
std::string Ops(const std::vector<ScriptEvent>& events) {
  std::string s;
  for (const ScriptEvent& e : events) {
    // Indexed by the numeric value of e.op, so the order must match the enumerators of the event's
    // op type; a new operation needs its name at the same position, or the index runs wrong or
    // past the end.
    static const char* const Names[] = {"move", "down", "up", "key", "typeahead", "wait", "snap", "close"};
    if (!s.empty()) s += ' ';
    s += Names[static_cast<int>(e.op)];
    // The line number lets one string prove both the order of the effects and which source line
    // each came from.
    s += '@' + std::to_string(e.line);
  }
  return s;
}

// One script text and the effects expected from it in the notation of Ops, such as "move@1
// down@2".
struct ParseCase {
  const char* text;
  const char* ops;
};

class ScriptParser : public testing::TestWithParam<ParseCase> {};

// The parser's error text is printed when a script that should be accepted is refused, and the
// assertion stops before Ops looks at a partial list.
TEST_P(ScriptParser, TurnsLinesIntoEffectsInOrder) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseScript(GetParam().text, events, error)) << error;
  EXPECT_EQ(Ops(events), GetParam().ops);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptParser,
    testing::Values(ParseCase{"", ""}, ParseCase{"# only a comment\n\n   \n", ""},
                    ParseCase{"move 1 2\r\ndown\nup right\n", "move@1 down@2 up@3"},
                    ParseCase{"click 5 6\nclick\nclick right\nclick 1 2 right", "move@1 down@1 up@1 down@2 up@2 down@3 up@3 move@4 down@4 up@4"},
                    ParseCase{"key a Enter kpUp\n", "key@1 key@1 key@1"},
                    ParseCase{"type a b\n", "key@1 key@1 key@1"},
                    ParseCase{"  WAIT 5\nsnap x.png\ntypeahead a b c\n", "wait@1 snap@2 typeahead@3"},
                    ParseCase{"Close\nclose\n", "close@1 close@2"},
                    ParseCase{"key #\ntype # not a comment\n", "key@1 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2 key@2"}));

TEST(ScriptParserDetails, TypeKeepsBlanksAndBackslashes) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseScript("type C:\\A B \n", events, error)) << error;
  std::string typed;
  // Each typed character is an event with its own key list; at(0) throws on an empty list instead
  // of reading past it.
  for (const ScriptEvent& e : events) typed += static_cast<char>(e.keys.at(0).character);
  // The blank at the end of the line is part of the text, so the parser must not trim the argument
  // of type.
  EXPECT_EQ(typed, "C:\\A B ");
}

TEST(ScriptParserDetails, ClickTakesItsPositionAndButton) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseScript("click 7 8 right\n", events, error));
  // Stops here if the click did not expand to three events, as the indexing below would run past
  // the vector.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].x, 7);
  EXPECT_EQ(events[0].y, 8);
  // The button belongs to both the press and the release; a right press followed by a left release
  // would leave the right button held.
  EXPECT_TRUE(events[1].right);
  EXPECT_TRUE(events[2].right);
}

TEST(ScriptParserDetails, RefusesBadLinesNamingTheLine) {
  struct Case {
    const char* text;
    const char* lineWord;
  };
  for (const Case& c : {Case{"jump 1 2\n", "line 1:"}, Case{"move 1\n", "line 1:"}, Case{"wait\n", "line 1:"},
                        Case{"wait -5\n", "line 1:"}, Case{"move 1 2\nkey Foo\n", "line 2:"},
                        Case{"down middle\n", "line 1:"}, Case{"click 1\n", "line 1:"}, Case{"type\n", "line 1:"},
                        Case{"snap\n", "line 1:"}, Case{"type \xe2\x82\xac\n", "line 1:"},
                        // a literal wildcard beside the character must not let it through as another one
                        Case{"wait 1\ntype \xe6\x97\xa5?.bmp\n", "line 2:"}, Case{"key \xe6\x97\xa5\n", "line 1:"},
                        Case{"typeahead a b c d e f g h i j k l m n o p\n", "line 1:"}, Case{"key\n", "line 1:"},
                        Case{"close now\n", "line 1:"}}) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, events, error)) << c.text;
    EXPECT_NE(error.find(c.lineWord), std::string::npos) << c.text << " gave " << error;
  }
}

// Follows one script through its readings: the first pointer reading takes the move, the key then
// blocks the second move, and ReadKey releases it.
TEST(ScriptOrder, EachLineWaitsForTheReadingThatTakesIt) {
  HostStartHeadlessForTest("move 10 20\nkey a\nmove 30 40\n", "");
  EXPECT_EQ(HostReadPointer().x, 10);
  // The key is current now, so the next move waits even though the mouse is read again.
  HostPointer p = HostReadPointer();
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(HostReadPointer().x, 10) << "a key in the buffer has not taken effect until it is read";
  uint8_t scan = 0;
  // Taking the key out of the buffer is what completes its line; KeyPressed above merely looked at
  // it.
  EXPECT_EQ(ReadKey(scan), 'a');
  p = HostReadPointer();
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
}

TEST(ScriptOrder, WaitLetsItsTimePassFirst) {
  HostStartHeadlessForTest("wait 100\nmove 5 6\n", "");
  while (HostVirtualClockMs() < 95) EXPECT_EQ(HostReadPointer().x, 0);
  // A pointer reading advances the virtual clock by 1 ms, so ten more take it from at least 95
  // past the 100 the script waits for, and the move is then due.
  for (int i = 0; i < 10; ++i) HostReadPointer();
  EXPECT_EQ(HostReadPointer().x, 5);
}

TEST(ScriptOrder, VirtualClockMovesOnlyByWaiting) {
  // An hour of waiting keeps the script busy, so no later event and no end of script can interfere
  // with the count.
  HostStartHeadlessForTest("wait 3600000\n", "");
  HostPoll();
  HostReadPointer();
  KeyPressed();
  Delay(250);
  HostWaitRetrace();
  // Polling, reading the pointer and asking for a key cost 1 ms each, Delay its argument and a
  // retrace 16 ms: 269 ms together. Real time plays no part, so the sum is exact on a slow machine
  // too.
  EXPECT_EQ(HostVirtualClockMs(), 1u + 1u + 1u + 250u + 16u);
}

TEST(ScriptSnap, WritesTheScreenNowShownIntoTheWorkFolder) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  ScreenState& s = Screen();
  ResetTrueColorSurface(4, 3);
  s.mode = ScreenMode::TrueColor;
  // The index is y times the row width plus x, 1 * 5 + 2 = 7. The fifth column lies outside the 4
  // pixel picture and must not reach the snapshot; a writer that took rows as 4 wide would put
  // this pixel elsewhere.
  s.trueColor[1 * 5 + 2] = 0x00FF8000;  // red FF, green 80, blue 00 at (2, 1); rows are 5 wide
  // The picture is set up before the script starts, and the single poll below is enough to carry
  // out the snap.
  HostStartHeadlessForTest("snap shot.png\n", dir);
  HostPoll();
  PngImage image;
  ASSERT_TRUE(ReadPng(dir + "/shot.png", image));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.At(2, 1), (Rgb{0xFF, 0x80, 0x00}));
  EXPECT_EQ(image.At(0, 0), (Rgb{0, 0, 0}));
}

TEST(ScriptEndDeathTest, UsedUpScriptLetsTheProgramRunOnForASecond) {
  // The death test runs the block in a child process. One reading and 990 polls make 991 ms, just
  // inside the second of grace, so the child reaches its own exit with code 0.
  EXPECT_EXIT(
      {
        HostStartHeadlessForTest("move 1 1\n", "");
        HostReadPointer();
        for (int i = 0; i < 990; ++i) HostPoll();
        std::fprintf(stderr, "still running\n");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "still running");
  // The loop has no way out of its own; the host has to end the process once the grace is over.
  EXPECT_EXIT(
      {
        HostStartHeadlessForTest("move 1 1\n", "");
        for (;;) HostReadPointer();
      },
      testing::ExitedWithCode(3), "script ended");
}

TEST(ScriptEndDeathTest, LineTheProgramDoesNotAskForIsStuckAfterSixtySeconds) {
  EXPECT_EXIT(
      {
        HostStartHeadlessForTest("move 1 1\n# a key while only the mouse is read\nkey Enter\n", "");
        for (;;) HostReadPointer();
      },
      testing::ExitedWithCode(3), "script stuck at line 3");
  // Seventy delays of 1000 ms pass the sixty-second limit inside one wait line, which shows that
  // time spent in a wait is not counted as being stuck.
  EXPECT_EXIT(
      {
        HostStartHeadlessForTest("wait 70000\n", "");
        for (int i = 0; i < 70; ++i) Delay(1000);
        std::fprintf(stderr, "a long wait is not stuck\n");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "a long wait is not stuck");
}

TEST(ScriptEndDeathTest, UnreadableScriptEndsTheRunAtOnce) {
  // No reading follows the start: the bad line ends the process while the script is being loaded.
  EXPECT_EXIT(HostStartHeadlessForTest("move one two\n", ""), testing::ExitedWithCode(3), "script line 1");
}

// The real program on the headless backend, through the test support.
TEST(ProgramRun, SnapshotLandsInTheFolderTheProgramStartedIn) {
  const std::string dir = MakeTempDir();
  // The snap that must fail comes first, so the second picture also proves that a failed snapshot
  // does not stop the script.
  const RunResult r = RunQvelor("snap sub/work.png\nsnap work.png\n", {}, {}, dir);
  // The script never leaves the program, so the host ends the run with 3 even though the second
  // snapshot succeeded.
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("script ended"), std::string::npos) << r.err;
  PngImage image;
  ASSERT_TRUE(ReadPng(dir + "/work.png", image)) << r.err;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  EXPECT_NE(r.err.find("snap failed at line 1"), std::string::npos) << "a missing folder is reported";
}

// What a script holds reaches the terminal only escaped: an ESC sequence in a bad line or a
// snapshot's name would otherwise act on the user's screen.
TEST(ProgramRun, MessagesEscapeTheControlBytesOfTheScript) {
  struct Case {
    const char* what;
    std::string script;
    std::string shown;
  };
  // The three texts reach the terminal by different routes: the parser's message for a command,
  // its message for a key, and the report of a failed snapshot while running. Commands are lowered
  // before they are compared, so the J of the first script appears as j.
  const Case cases[] = {
      {"command", "\x1b[2Jmove 1 2\n", "script line 1: unknown command '\\x1b[2jmove'"},
      {"key", "key Enter \x1b]0;x\x07\n", "script line 1: unknown key '\\x1b]0;x\\x07'"},
      {"snap", "snap no/\x1b[31m.png\n", "snap failed at line 1: no/\\x1b[31m.png"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunQvelor(c.script);
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.what << ": " << r.err;
    // Finding the escaped form is not enough, since the raw byte could still appear elsewhere in
    // the output.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.what;
  }
  const std::string dir = MakeTempDir();
  // The folder is new, so the script file cannot exist; its name is printed in the error and must
  // be escaped like the script's contents.
  const RunResult r = RunQvelor("", {}, {{"QVELOR_SCRIPT", dir + "/\x1b[2J.txt"}});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("cannot read script " + dir + "/\\x1b[2J.txt"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

TEST(ProgramRun, EmptyScriptStillShowsTheProgramsOwnEnd) {
  const RunResult r = RunQvelor("", {"800X600"});
  // The program refuses the parameter and ends by itself, so the code is its own 0 and not the 3
  // of a script that ran out.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Ungültiger Parameter! Siehe qvelor.txt\n");
}

TEST(ProgramRun, NoScriptAndNoDisplayIsTheWindowPathFailing) {
  const RunResult r = RunQvelor("", {}, {{"QVELOR_SCRIPT", ""}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Kein Vesa vorhanden?"), std::string::npos) << r.out;
}

// A display that is named but does not answer: the program's own line and nothing of the
// libraries under it (the Wayland client complains of XDG_RUNTIME_DIR).
TEST(ProgramRun, AnUnreachableDisplayGivesOnlyTheProgramsLine) {
  const std::map<std::string, std::string> unreachable[] = {
      {{"DISPLAY", ":93"}},
      {{"WAYLAND_DISPLAY", "wayland-93"}, {"XDG_RUNTIME_DIR", ""}},
      {{"DISPLAY", ":93"}, {"WAYLAND_DISPLAY", "wayland-93"}, {"XDG_RUNTIME_DIR", ""}},
  };
  // The map is copied for each round because the list is constant and a further variable is added
  // before the run.
  for (std::map<std::string, std::string> env : unreachable) {
    env["QVELOR_SCRIPT"] = "";
    const RunResult r = RunQvelor("", {}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Kein Vesa vorhanden?\n");
    EXPECT_EQ(r.err, "") << env.begin()->first;
  }
}

TEST(ProgramRun, RefusedClickIsHeardAsTheErrorBeep) {
  // Button 11 ("Berechnen") is unavailable without images.
  const RunResult r = RunQvelor("move 300 15\nclick 330 15\nwait 200\n");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  // The three lines are searched for as one piece, so the two tones must follow each other
  // directly and the sound must be switched off after them.
  EXPECT_NE(r.err.find("tone 1000\ntone 666\nnotone\n"), std::string::npos) << r.err;
}

TEST(ProgramRun, ProgramThatEndsAfterTheLastLineEndsWithItsOwnCode) {
  // The last click confirms the exit; shutting down takes the program past the script's end.
  const RunResult r = RunQvelor("click 15 14\nclick 284 249\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Neither an ended nor a stuck script may be reported, as both messages contain this word.
  EXPECT_EQ(r.err.find("script"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("... bis zum n\xc3\xa4" "chsten Mal mit Quintavelorn ..."), std::string::npos) << r.out;
}

// The window's close button is the program's own exit: it asks, at the toolbar at once and
// after a dialog when it came during one; a second close while the question stands means yes.
TEST(ProgramRun, TheCloseButtonAsksAsTheExitCommandDoes) {
  const std::string farewell = "... bis zum n\xc3\xa4" "chsten Mal mit Quintavelorn ...";
  struct Case {
    const char* what;
    std::string script;
    bool ends;
    int snapWidth;  // of snap.png, the screen while the close waited or after it was answered
  };
  // A case that ends must give code 0 and the farewell; one that goes on runs out of script and
  // gives 3 without it. In the last case the snapshot is 320 wide because the file selector is
  // still showing after the close; Esc leaves it, and the question then takes the click on Ok.
  const Case cases[] = {
      {"Ok ends", "wait 50\nclose\nwait 50\nclick 290 250\n", true, 0},
      {"Cancel goes on", "wait 50\nclose\nwait 50\nclick 350 250\nwait 50\nsnap snap.png\n", false, 640},
      {"a second close is yes", "wait 50\nclose\nwait 50\nclose\n", true, 0},
      {"a close while Beenden asks is yes", "click 15 14\nwait 50\nclose\n", true, 0},
      {"a close in the file selector is asked afterwards",
       "click 165 12\nwait 50\nclose\nwait 50\nsnap snap.png\nkey Esc\nwait 50\nclick 290 250\n", true, 320},
  };
  for (const Case& c : cases) {
    const std::string dir = MakeTempDir();
    const RunResult r = RunQvelor(c.script, {}, {}, dir);
    EXPECT_EQ(r.exitCode, c.ends ? 0 : 3) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out.find(farewell) != std::string::npos, c.ends) << c.what << "\n" << r.out;
    if (!c.ends) {
      EXPECT_NE(r.err.find("script ended"), std::string::npos) << c.what << r.err;
    }
    // Zero marks the cases whose script takes no snapshot.
    if (c.snapWidth > 0) {
      PngImage snap;
      ASSERT_TRUE(ReadPng(dir + "/snap.png", snap)) << c.what;
      EXPECT_EQ(snap.width, c.snapWidth) << c.what;
    }
  }
}

TEST(ProgramRun, KeyWhileTheToolbarWatchesOnlyTheMouseIsStuck) {
  const RunResult r = RunQvelor("move 320 240\n# the toolbar never looks at the keyboard\nkey a\n");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("script stuck at line 3"), std::string::npos) << r.err;
}

TEST(TestSupport, RunCommandCapturesBothStreamsTheExitCodeAndTheFolder) {
  const std::string dir = MakeTempDir();
  // The shell prints "unset" for ${HOME-unset} when the variable is absent, but nothing when it is
  // merely empty, so the expected text proves that HOME was removed from the child's environment.
  const RunResult r = RunCommand({"sh", "-c", "echo out; echo err >&2; pwd; echo $QV_A ${HOME-unset}; exit 7"},
                                 {{"QV_A", "set"}, {"HOME", ""}}, dir);
  EXPECT_EQ(r.exitCode, 7);
  // The path is resolved first, because pwd may print the real folder where the temporary path
  // contains a symbolic link.
  EXPECT_EQ(r.out, "out\n" + std::filesystem::canonical(dir).string() + "\nset unset\n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(TestSupport, LargeOutputOnBothStreamsDoesNotBlockTheRun) {
  // The child writes all of its error output before any normal output, and 300000 bytes exceed a
  // usual pipe buffer. A helper that read one stream to its end before the other would wait
  // forever, with the child blocked on the full pipe.
  const RunResult r = RunCommand(
      {"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 300000 /dev/zero | tr '\\0' o"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.size(), 300000u);
  EXPECT_EQ(r.err.size(), 300000u);
}

TEST(TestSupport, TempFoldersAreNewAndHaveDosSizedNames) {
  const std::string a = MakeTempDir(), b = MakeTempDir();
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::filesystem::is_directory(a));
  EXPECT_TRUE(std::filesystem::is_empty(a));
  // Eight characters is the longest base name DOS allows, so the folder can appear in a DOS path
  // unshortened.
  EXPECT_EQ(std::filesystem::path(a).filename().string().size(), 8u);
}

}  // namespace
