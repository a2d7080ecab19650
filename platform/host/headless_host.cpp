// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/headless_host.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "platform/end_program.h"
#include "platform/host/host_backend.h"
#include "platform/host/key_buffer.h"
#include "platform/printable_name.h"
#include "platform/screen/png_writer.h"
#include "platform/window_close.h"

namespace Headless {
namespace {

// A line that cannot take effect for this long means the program does not ask for it.
constexpr uint64_t StuckAfterMs = 60000;
// After the last line the program may still be on its way out, polling once or twice.
constexpr uint64_t RunOnAfterEndMs = 1000;

struct ToneRecord {
  unsigned hz = 0;
  uint64_t startMs = 0;
  uint64_t endMs = 0;
  bool sounding = true;
};

struct ScriptRun {
  std::vector<ScriptEvent> events;
  size_t current = 0;
  bool done = false;     // the current event has taken effect
  bool entered = false;  // the current key event's keys are in the buffer
  uint64_t clockMs = 0;
  uint64_t currentSinceMs = 0;
  bool usedUp = false;
  uint64_t usedUpAtMs = 0;
  HostPointer pointer;
  std::string snapDir;
  std::vector<ToneRecord> tones;
};

// One script runs per process, and every host call of the program is a step of it.
ScriptRun Run;
void (*EndHandler)(const std::string& message) = nullptr;

bool HasCurrent() { return Run.current < Run.events.size(); }
const ScriptEvent& Current() { return Run.events[Run.current]; }

std::string SnapPath(const std::string& file) {
  if (file.empty() || file[0] == '/' || Run.snapDir.empty()) return file;
  return Run.snapDir + "/" + file;
}

void Finish(const std::string& message) {
  if (EndHandler != nullptr) EndHandler(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  EndProgram(3);
}

// Snapshots, closes and waits take effect by themselves; input lines wait for the program's readings.
void TakeEffectByItself() {
  const ScriptEvent& e = Current();
  if (e.op == ScriptOp::Snap) {
    if (!WriteScreenPng(SnapPath(e.file)))
      std::fprintf(stderr, "snap failed at line %d: %s\n", e.line, PrintableHostName(e.file).c_str());
    Run.done = true;
  } else if (e.op == ScriptOp::Close) {
    RequestWindowClose();
    Run.done = true;
  } else if (e.op == ScriptOp::Wait && Run.clockMs - Run.currentSinceMs >= e.ms) {
    Run.done = true;
  }
}

void Advance() {
  if (HasCurrent() && Run.done) {
    ++Run.current;
    Run.done = false;
    Run.entered = false;
    Run.currentSinceMs = Run.clockMs;
  }
  if (!HasCurrent()) {
    if (!Run.usedUp) {
      Run.usedUp = true;
      Run.usedUpAtMs = Run.clockMs;
    }
    return;
  }
  if (!Run.done) TakeEffectByItself();
}

void CheckLimits() {
  if (Run.usedUp) {
    if (Run.clockMs - Run.usedUpAtMs >= RunOnAfterEndMs) Finish("script ended");
    return;
  }
  const ScriptEvent& e = Current();
  const uint64_t allowed = StuckAfterMs + (e.op == ScriptOp::Wait ? e.ms : 0);
  if (!Run.done && Run.clockMs - Run.currentSinceMs >= allowed)
    Finish("script stuck at line " + std::to_string(e.line));
}

// The current line, when it is one of these kinds and has not yet taken effect.
bool CurrentIs(std::initializer_list<ScriptOp> kinds) {
  if (!HasCurrent() || Run.done) return false;
  for (ScriptOp kind : kinds)
    if (Current().op == kind) return true;
  return false;
}

void CloseSoundingTone() {
  if (!Run.tones.empty() && Run.tones.back().sounding) {
    Run.tones.back().sounding = false;
    Run.tones.back().endMs = Run.clockMs;
  }
}

}  // namespace

void Start(std::vector<ScriptEvent> events, const std::string& snapDir) {
  Run = ScriptRun{};
  Run.events = std::move(events);
  Run.snapDir = snapDir;
}

void SetEndHandler(void (*handler)(const std::string& message)) { EndHandler = handler; }

void Step(unsigned elapsedMs) {
  Run.clockMs += elapsedMs;
  Advance();
  CheckLimits();
}

HostPointer ReadPointer() {
  Step(1);
  if (CurrentIs({ScriptOp::Move, ScriptOp::Down, ScriptOp::Up})) {
    const ScriptEvent& e = Current();
    if (e.op == ScriptOp::Move) {
      Run.pointer.x = e.x;
      Run.pointer.y = e.y;
    } else {
      (e.right ? Run.pointer.right : Run.pointer.left) = e.op == ScriptOp::Down;
    }
    Run.done = true;
  }
  return Run.pointer;
}

void WarpPointer(int x, int y) {
  Run.pointer.x = x;
  Run.pointer.y = y;
}

void PollKeyboard() {
  Step(1);
  if (CurrentIs({ScriptOp::Key, ScriptOp::TypeAhead}) && !Run.entered) {
    for (const BiosKey& k : Current().keys) KeyBufferPush(k.character, k.scan);
    Run.entered = true;
  }
}

void KeyTaken() {
  if (CurrentIs({ScriptOp::Key, ScriptOp::TypeAhead}) && Run.entered) Run.done = true;
}

void Tone(unsigned frequencyHz) {
  CloseSoundingTone();
  Run.tones.push_back(ToneRecord{frequencyHz, Run.clockMs, 0, true});
  std::fprintf(stderr, "tone %u\n", frequencyHz);
}

void NoTone() {
  CloseSoundingTone();
  std::fprintf(stderr, "notone\n");
}

std::string RecordedTones() {
  std::string list;
  for (const ToneRecord& t : Run.tones) {
    if (!list.empty()) list += ' ';
    const uint64_t end = t.sounding ? Run.clockMs : t.endMs;
    list += std::to_string(t.hz) + ":" + std::to_string(end - t.startMs);
  }
  return list;
}

uint64_t ClockMs() { return Run.clockMs; }

namespace {

// The script stands in for a display that is always there and shows nothing.
bool HasDisplay() { return true; }
bool OpenTrueColor(int, int) { return true; }
void Nothing() {}
void Poll() { Step(1); }
// The headless retrace comes at 60 frames a second of virtual time.
void WaitRetrace() { Step(16); }
void Delay(unsigned delayMs) { Step(delayMs); }

constexpr HostBackend Table = {
    .hasDisplay = HasDisplay,
    .openTrueColor = OpenTrueColor,
    .openVga = Nothing,
    .closeToText = Nothing,
    .poll = Poll,
    .waitRetrace = WaitRetrace,
    .delay = Delay,
    .tone = Tone,
    .noTone = NoTone,
    .shutdown = Nothing,
    .readPointer = ReadPointer,
    .warpPointer = WarpPointer,
    .pollKeyboard = PollKeyboard,
    .keyTaken = KeyTaken,
};

}  // namespace

const HostBackend& Backend() { return Table; }

}  // namespace Headless
