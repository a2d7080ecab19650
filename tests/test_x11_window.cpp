// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real X window, on a private Xvfb server: what a window manager's close
// button sends must reach the program, every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

// A private X server of the size of a common desktop, which picks a free display number itself.
class XServer {
 public:
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) return false;
    char buffer[32] = {};
    size_t got = 0;
    while (got < sizeof buffer - 1) {
      const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
      if (n <= 0 || std::strchr(buffer, '\n')) break;
      got += static_cast<size_t>(n);
    }
    close(fds[0]);
    if (buffer[0] < '0' || buffer[0] > '9') return false;
    name_ = ":" + std::to_string(std::atoi(buffer));
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) return false;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    return true;
  }
  ~XServer() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Name() const { return name_; }

  // The program's window as a user sees it: mapped, and named by its title.
  Window ProgramWindow() { return FindIn(DefaultRootWindow(display_)); }

  // The program's window the moment it was mapped, or 0 when none was mapped since the last
  // call: a user can press its close button from then on. On this private server every window
  // is the program's; its title is not asked, as the window may be gone by now.
  Window JustMappedWindow() {
    Window mapped = 0;
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == MapNotify && !e.xmap.override_redirect && mapped == 0) mapped = e.xmap.window;
    }
    return mapped;
  }

  // What the close button of a window manager sends.
  void SendDelete(Window w) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    XSync(display_, False);
  }

 private:
  bool IsProgramWindow(Window w) {
    char* title = nullptr;
    if (!XFetchName(display_, w, &title) || !title) return false;
    const bool ours = std::strcmp(title, "Quintavelorn") == 0;
    XFree(title);
    return ours;
  }

  Window FindIn(Window w) {
    XWindowAttributes a;
    // The window can vanish between the listing and the look at it; errors are then ignored.
    if (XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable && IsProgramWindow(w)) return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, w, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) found = FindIn(children[i]);
      if (children) XFree(children);
    }
    return found;
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Two closes 1.5 s apart end the program: the first asks "? Really Exit ?", the second is the
// yes. The first is sent the moment the window is mapped: a window that start-up replaced by
// another after showing it took that close with it.
TEST(X11Window, EveryCloseOfTheWindowCounts) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the real X window is not tested";
  XSetErrorHandler(IgnoreXErrors);
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb is installed but did not start";
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string home = MakeTempDir();
    int sent = 0;
    const Clock::time_point startedAt = Clock::now();
    Clock::time_point firstAt = startedAt;
    Interruption closes{SIGKILL, [&] {
                          const Window mapped = x.JustMappedWindow();
                          const auto now = Clock::now();
                          if (mapped != 0 && sent == 0) {
                            x.SendDelete(mapped);
                            firstAt = now;
                            sent = 1;
                          } else if (sent == 1 && now - firstAt >= std::chrono::milliseconds(1500)) {
                            const Window w = x.ProgramWindow();
                            if (w != 0) x.SendDelete(w);
                            sent = 2;
                          }
                          // Still running well after both: a close was lost.
                          return sent == 2 ? now - firstAt > std::chrono::seconds(10)
                                           : now - startedAt > std::chrono::seconds(40);
                        }};
    const RunResult r = RunCommandInterrupted(
        {QVELOR_BINARY}, closes,
        {{"DISPLAY", x.Name()}, {"WAYLAND_DISPLAY", ""}, {"QVELOR_SCRIPT", ""}, {"HOME", home},
         {"SDL_AUDIODRIVER", "dummy"}},
        home);
    EXPECT_EQ(sent, 2) << r.err;
    EXPECT_FALSE(r.interrupted) << "still asking \"? Really Exit ?\" after two closes";
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
}

}  // namespace
