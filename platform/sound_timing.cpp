// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_timing.h"

#include "platform/host/host.h"

void Tone(uint16_t frequencyHz) {
  // A divisor from 0 Hz would be a division by zero: that "tone" is silence.
  if (frequencyHz == 0) {
    HostNoTone();
    return;
  }
  HostTone(frequencyHz);
}

void NoTone() { HostNoTone(); }

void Delay(uint16_t delayMs) { HostDelay(delayMs); }
