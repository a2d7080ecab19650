// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's input, on SDL's offscreen driver, which needs no display.
#include "platform/host/sdl_pacing.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/key_buffer.h"
#include "platform/host/sdl_video.h"
#include "platform/settings.h"
#include "platform/window_close.h"

// SDL's video start-up keeps a D-Bus connection for the whole process, which the leak checker
// of the sanitizer build would report at exit; it is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class SdlWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Any display name will do: the offscreen driver asked for by name never opens it.
    setenv("DISPLAY", ":qvelor-test", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!SdlVideo::HasDisplay()) GTEST_SKIP() << "no offscreen video driver in this SDL: " << SDL_GetError();
    KeyBufferClear();
    while (TakeCloseRequest()) {
    }
  }
  static void Push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
  }
  static void Type(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
  }
};

// QVELOR_POINTER=system: the desktop's pointer stays shown over the window, as the program's
// own arrow is drawn in it either way. The window is made in a child that ends without the
// exit handlers: what the video libraries keep for a window reads as leaks in the sanitizer
// build. Its exit status has a bit for each setting the pointer did not follow.
TEST_F(SdlWindow, TheDesktopsPointerIsShownOnlyWhenAskedFor) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    HostSettings settings = Settings();
    int wrong = 0;
    for (const bool system : {false, true}) {
      settings.systemPointer = system;
      OverrideSettings(settings);
      if (!SdlVideo::OpenTrueColor(640, 480)) _exit(8);
      if (SDL_ShowCursor(SDL_QUERY) != (system ? SDL_ENABLE : SDL_DISABLE)) wrong |= system ? 2 : 1;
      SdlVideo::CloseToText();
    }
    _exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 8) << "no window on the offscreen driver";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the desktop's pointer shown though not asked for";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "QVELOR_POINTER=system did not show the desktop's pointer";
}

// A character the program cannot show must not reach it as '?', a wildcard.
TEST_F(SdlWindow, TypedCharactersWithoutACodePageFormAreDropped) {
  struct Case {
    const char* utf8;
    int keys;
    uint8_t first;
  };
  for (const Case& c : {Case{"\xE6\x97\xA5\xE6\x9C\xAC.bmp", 4, '.'}, Case{"\xE2\x82\xAC", 0, 0},
                        Case{"\xC3\xA4", 1, 0x84}, Case{"?", 1, '?'}}) {
    KeyBufferClear();
    Type(c.utf8);
    SdlPacing::Poll();
    EXPECT_EQ(KeyBufferCount(), c.keys) << c.utf8;
    uint8_t character = 0, scan = 0;
    if (c.keys > 0) {
      ASSERT_TRUE(KeyBufferTakeFirst(character, scan)) << c.utf8;
      EXPECT_EQ(character, c.first) << c.utf8;
    }
  }
}

// The close button is a request the program answers; it never ends the program by itself.
TEST_F(SdlWindow, TheCloseButtonIsARequestForTheProgram) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
  SdlPacing::Poll();
  EXPECT_TRUE(TakeCloseRequest());
  EXPECT_FALSE(TakeCloseRequest()) << "once per press";
}

// Two presses that reach the program in one look at the input are two requests: the second
// is the yes to the question the first one brings.
TEST_F(SdlWindow, ClosesThatArriveTogetherAllCount) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
  Push(e);
  SdlPacing::Poll();
  EXPECT_TRUE(TakeCloseRequest());
  EXPECT_TRUE(TakeCloseRequest()) << "the second press was merged into the first";
  EXPECT_FALSE(TakeCloseRequest());
}

}  // namespace
