// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests ask of the present log: events at times they choose. The program never calls this.
#include <cstdint>

#include "platform/host/present_log.h"

// The event at given monotonic times in nanoseconds, as PresentLogNote notes it now.
void PresentLogNoteAt(LogEvent event, uint64_t nanoseconds, uint64_t begunNs = 0);
