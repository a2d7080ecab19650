// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/error_beep.h"

#include "platform/input/keyboard_sound.h"

// Sounds 1000, then 666, each held by a Delay, then silence.
void ErrorBeep() {
  Tone(1000);
  Delay(60);
  Tone(666);
  Delay(60);
  NoTone();
}
