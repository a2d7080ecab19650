// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/compute.h"

#include "app/app_state.h"
#include "ui/widgets.h"
#include "files/frame_store.h"
#include "morph/frame_engine.h"
#include "morph/frames_ahead.h"
#include "morph/program_input.h"
#include "morph/real48.h"
#include "morph/synthesis.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/keyboard_sound.h"

namespace {

bool SequenceFits() {
  return StoreHolds(StoreSequenceBytes(App.imageWidth, App.imageHeight, App.frameWidth, App.frameHeight, App.frameCount),
                    XmsBlockBytes());
}

// The computation stores each row as the screen gives it back, so a frame must lie on the
// screen (the guard row and column hold the one pixel it is drawn right and down of its place).
bool FrameFitsScreen() {
  return App.frameWidth <= App.screenWidth && App.frameHeight <= App.screenHeight;
}

void DrawProgressOutline() {
  Rectangle(1, App.screenHeight - 10, App.screenWidth - 2, 9, 255, 255, 255);
}

}  // namespace

bool PrepareComputation() {
  if (App.frameWidth <= 0 || App.frameHeight <= 0 || App.frameCount < 2) return false;
  // Frames beyond the store would be lost without a word, and a later playback would show
  // whatever the row buffer held; such a sequence is refused before anything changes.
  if (!SequenceFits()) return false;
  App.frameOffsetX = static_cast<int16_t>((int32_t{App.screenWidth} - App.frameWidth) / 2);
  App.frameOffsetY = static_cast<int16_t>((int32_t{App.screenHeight} - App.frameHeight) / 2);
  App.progressDone = 0;
  // The store holds the sequence, so both fit 32 bits.
  App.frameBytes = static_cast<int32_t>(StoreFrameBytes(App.frameWidth, App.frameHeight));
  App.frameBase = static_cast<int32_t>(StoreFrameBase(App.imageWidth, App.imageHeight));
  PrepareGeometry();
  return true;
}

void ComputeSequence() {
  if (!FrameFitsScreen() || !PrepareComputation()) {
    ErrorBeep();
    return;
  }
  const int n = App.frameCount;
  ClearScreen();
  const MorphInput in = ProgramMorphInput();
  EngineBeginSequence(in);
  if (!PrepareFramesAhead(in)) PrepareFrameStore();
  StoreKeyFrame(1);
  DrawProgressOutline();
  App.frameCounter = 2;
  const auto goOn = [n] { return App.frameCounter < n && !KeyPressed(); };
  if (!ComputeFramesAhead(in, goOn)) {
    while (goOn()) {
      SynthesizeFrame(FrameTime(App.frameCounter, n), static_cast<uint16_t>(App.frameCounter - 1));
      ++App.frameCounter;
    }
  }
  DropFramesAhead();
  EngineEndSequence();
  bool complete = false;
  if (!KeyPressed()) {
    StoreKeyFrame(2);
    complete = App.frameCounter == n;
  }
  if (KeyPressed()) {
    uint8_t scanCode = 0;
    App.lastKey = ReadKey(scanCode);
  }
  if (complete) App.framesComputed = true;
  App.redrawRequested = true;
}
