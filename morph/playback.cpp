// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/playback.h"

#include "app/app_state.h"
#include "ui/widgets.h"
#include "files/frame_store.h"
#include "morph/program_input.h"
#include "platform/input/bios_keys.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/keyboard_sound.h"
#include "platform/screen/vga_screen.h"

namespace {

// Plays the stored frames forwards and backwards in turn, with a pause at each end, copying them
// row by row from the store to the screen through App.rowBuffer. One PlaybackControl passes
// through the helpers: keys polled after each frame and during pauses change its delay or set its
// stop flag, which PlaySequence tests only between passes and pauses. App.frameCounter holds the
// position, counted from 1.
constexpr uint16_t DelayStepMs = 25;
constexpr uint16_t LongestDelayMs = 1000;
constexpr int PauseSteps = 10;
constexpr uint16_t PauseStepMs = 40;

void PlaybackKeys(PlaybackControl& control) {
  if (!KeyPressed()) return;
  uint8_t scanCode = 0;
  App.lastKey = ReadKey(scanCode);
  ApplyPlaybackKey(App.lastKey, control);
}

void ShowNext(PlaybackControl& control) {
  Delay(control.delayMs);
  WaitVerticalRetrace();
  ShowFrame(App.frameCounter - 1);
}

void Pause(PlaybackControl& control) {
  // Ten steps of 40 ms, 400 ms in all, so that keys are still read meanwhile; a stop key does not
  // cut the pause short.
  for (int i = 0; i < PauseSteps; ++i) {
    PlaybackKeys(control);
    Delay(PauseStepMs);
  }
}

}  // namespace

void ApplyPlaybackKey(uint8_t key, PlaybackControl& control) {
  if (key == BiosChar::Enter || key == BiosChar::Esc) {
    control.stop = true;
  } else if (key == '+') {
    // Moving by 25 from 0, the delay meets both limits exactly, so it never passes 1000 and the
    // unsigned value cannot wrap below 0.
    if (control.delayMs < LongestDelayMs) control.delayMs += DelayStepMs;
  } else if (key == '-') {
    if (control.delayMs > 0) control.delayMs -= DelayStepMs;
  }
}

void ShowFrame(int frameIndex) {
  const uint32_t rowBytes = static_cast<uint32_t>(App.frameWidth) * 4;
  if (App.frameWidth <= 0 || rowBytes > App.rowBuffer.size()) return;
  for (int row = 0; row < App.frameHeight; ++row) {
    uint32_t offset = 0;
    if (FrameRowOffset(frameIndex, row + 1, offset))
      XmsRead(rowBytes, offset, App.rowBuffer.data());
    WriteScreenBlock(App.frameOffsetX, App.frameOffsetY + row, App.frameWidth, 1,
                     App.rowBuffer.data());
  }
}

void PlaySequence() {
  const int n = App.frameCount;
  // Fewer than two frames make no sequence, and with 255 the one-byte frame counter could
  // never pass N, so the forward pass would never end.
  if (n < 2 || n >= UINT8_MAX) {
    ErrorBeep();
    return;
  }
  PlaybackControl control;
  ClearScreen();
  App.frameCounter = 1;
  for (;;) {
    do {
      ShowNext(control);
      ++App.frameCounter;
      PlaybackKeys(control);
    } while (App.frameCounter <= n);
    if (control.stop) break;
    Pause(control);
    if (control.stop) break;
    do {
      Delay(control.delayMs);
      WaitVerticalRetrace();
      // The forward pass leaves the counter at n + 1, so the last frame is shown again first: with
      // n = 3 the indices run 0, 1, 2, then 2, 1, 0.
      --App.frameCounter;
      ShowFrame(App.frameCounter - 1);
      PlaybackKeys(control);
    } while (App.frameCounter != 1);
    if (control.stop) break;
    Pause(control);
    if (control.stop) break;
  }
  App.redrawRequested = true;
}
