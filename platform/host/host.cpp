// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses the backend once and passes every host call on to it.
#include "platform/host/host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/host/headless_host.h"
#include "platform/host/headless_test.h"
#include "platform/host/host_backend.h"
#include "platform/host/key_buffer.h"
#include "platform/host/mouse_state.h"
#include "platform/host/script.h"
#include "platform/printable_name.h"
#include "platform/settings.h"
#include "platform/termination.h"
#include "platform/window_close.h"

namespace {

// Without a window and without a script there is no display: only the text screen works.
namespace NoWindow {
bool HasDisplay() { return false; }
bool OpenTrueColor(int, int) { return false; }
void Nothing() {}
// A program that only waits for input costs a millisecond's sleep per look.
void Poll() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
void Delay(unsigned delayMs) { std::this_thread::sleep_for(std::chrono::milliseconds(delayMs)); }
void Tone(unsigned) {}
HostPointer ReadPointer() {
  Poll();
  return HostPointer{};
}
void WarpPointer(int, int) {}

constexpr HostBackend Table = {
    .hasDisplay = HasDisplay,
    .openTrueColor = OpenTrueColor,
    .openVga = Nothing,
    .closeToText = Nothing,
    .poll = Poll,
    .waitRetrace = Poll,
    .delay = Delay,
    .tone = Tone,
    .noTone = Nothing,
    .shutdown = Nothing,
    .readPointer = ReadPointer,
    .warpPointer = WarpPointer,
    .pollKeyboard = Poll,
    .keyTaken = Nothing,
};
}  // namespace NoWindow

// The backend is chosen once per process and every platform unit reaches it through the
// plain Host calls, with no handle passed down.
const HostBackend* Window = &NoWindow::Table;
const HostBackend* Chosen = &NoWindow::Table;
bool HeadlessRuns = false;

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// A script that cannot be run ends the run before the program starts, with the runner's code.
[[noreturn]] void RefuseScript(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(3);
}

void StartHeadless(const std::string& text, const std::string& snapDir) {
  std::vector<ScriptEvent> events;
  std::string error;
  if (!ParseScript(text, events, error)) RefuseScript(error);
  Headless::Start(std::move(events), snapDir);
  HeadlessRuns = true;
  // The close requests of an earlier run are not this script's.
  while (TakeCloseRequest()) {
  }
  Chosen = &Headless::Backend();
}

}  // namespace

void HostOfferWindow(const HostBackend& window) {
  Window = &window;
  if (!HeadlessRuns) Chosen = Window;
}

void HostInit() {
  const std::string& path = Settings().scriptPath;
  if (path.empty()) {
    Chosen = Window;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) RefuseScript("cannot read script " + PrintableHostName(path));
  std::ostringstream text;
  text << in.rdbuf();
  // Relative snapshots go where the program was started, whatever folders it visits later.
  StartHeadless(text.str(), CurrentFolder());
}

void HostStartHeadlessForTest(const std::string& scriptText, const std::string& workDir) {
  StartHeadless(scriptText, workDir);
  KeyBufferClear();
  MouseDriverInit();
}

void HostSetScriptEndHandlerForTest(ScriptEndHandler handler) { Headless::SetEndHandler(handler); }

bool HostIsHeadless() { return HeadlessRuns; }

bool HostHasDisplay() { return Chosen->hasDisplay(); }
bool HostOpenTrueColor(int width, int height) { return Chosen->openTrueColor(width, height); }
void HostOpenVga() { Chosen->openVga(); }
void HostCloseToText() { Chosen->closeToText(); }
// Every look at the input is where a signal's request to end is noticed.
void HostPoll() {
  EndIfTerminationRequested();
  Chosen->poll();
}
void HostWaitRetrace() {
  EndIfTerminationRequested();
  Chosen->waitRetrace();
}
void HostDelay(unsigned delayMs) {
  EndIfTerminationRequested();
  Chosen->delay(delayMs);
}
void HostTone(unsigned frequencyHz) { Chosen->tone(frequencyHz); }
void HostNoTone() { Chosen->noTone(); }
void HostShutdown() { Chosen->shutdown(); }
HostPointer HostReadPointer() {
  EndIfTerminationRequested();
  return Chosen->readPointer();
}
void HostWarpPointer(int x, int y) { Chosen->warpPointer(x, y); }
void HostPollKeyboard() {
  EndIfTerminationRequested();
  Chosen->pollKeyboard();
}
void HostKeyTaken() { Chosen->keyTaken(); }

std::string HostRecordedTones() { return HeadlessRuns ? Headless::RecordedTones() : std::string(); }
uint64_t HostVirtualClockMs() { return HeadlessRuns ? Headless::ClockMs() : 0; }
