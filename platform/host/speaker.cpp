// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/speaker.h"

uint16_t SpeakerDivisor(unsigned frequencyHz) {
  if (frequencyHz == 0) return 0;
  // Below about 18 Hz the divisor no longer fits the timer's 16 bits: the lowest tone it has.
  const unsigned divisor = 1193180u / frequencyHz;
  return static_cast<uint16_t>(divisor > 0xFFFF ? 0xFFFF : (divisor == 0 ? 1 : divisor));
}
