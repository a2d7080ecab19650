// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses the backend and passes every host call on to it.
#include "platform/host/host.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/host/headless_host.h"
#include "platform/host/key_buffer.h"
#include "platform/host/mouse_units.h"
#include "platform/host/script.h"
#include "platform/host/sdl_host.h"
#include "platform/settings.h"

namespace {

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
}

}  // namespace

void HostInit() {
  const std::string& path = Settings().scriptPath;
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) RefuseScript("cannot read script " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // Relative snapshots go where the program was started, whatever folders it visits later.
  StartHeadless(text.str(), CurrentFolder());
}

void HostStartHeadlessForTest(const std::string& scriptText, const std::string& workDir) {
  StartHeadless(scriptText, workDir);
  KeyboardInit();
  MouseDriverInit();
}

bool HostIsHeadless() { return HeadlessRuns; }

bool HostHasDisplay() { return HeadlessRuns || SdlHost::HasDisplay(); }

bool HostOpenTrueColor(int width, int height) { return HeadlessRuns || SdlHost::OpenTrueColor(width, height); }

void HostOpenVga() {
  if (!HeadlessRuns) SdlHost::OpenVga();
}

void HostCloseToText() {
  if (!HeadlessRuns) SdlHost::CloseToText();
}

void HostPoll() {
  if (HeadlessRuns) Headless::Step(1);
  else SdlHost::Poll();
}

// The headless retrace comes at 60 frames a second of virtual time.
void HostWaitRetrace() {
  if (HeadlessRuns) Headless::Step(16);
  else SdlHost::WaitRetrace();
}

void HostDelay(unsigned delayMs) {
  if (HeadlessRuns) Headless::Step(delayMs);
  else SdlHost::Delay(delayMs);
}

void HostTone(unsigned frequencyHz) {
  if (HeadlessRuns) Headless::Tone(frequencyHz);
  else SdlHost::Tone(frequencyHz);
}

void HostNoTone() {
  if (HeadlessRuns) Headless::NoTone();
  else SdlHost::NoTone();
}

void HostShutdown() {
  if (!HeadlessRuns) SdlHost::Shutdown();
}

std::string HostRecordedTones() { return HeadlessRuns ? Headless::RecordedTones() : std::string(); }

HostPointer HostReadPointer() {
  if (HeadlessRuns) return Headless::ReadPointer();
  SdlHost::Poll();
  return SdlHost::Pointer();
}

void HostWarpPointer(int x, int y) {
  if (HeadlessRuns) Headless::WarpPointer(x, y);
  else SdlHost::WarpPointer(x, y);
}

void HostPollKeyboard() {
  if (HeadlessRuns) Headless::PollKeyboard();
  else SdlHost::Poll();
}

void HostKeyTaken() {
  if (HeadlessRuns) Headless::KeyTaken();
}

uint64_t HostVirtualClockMs() { return HeadlessRuns ? Headless::ClockMs() : 0; }
