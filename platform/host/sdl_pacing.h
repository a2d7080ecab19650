// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window backend's pacing: looks at the input, retrace waits and delays, each of which
// pumps the events and presents a change when one is due.

namespace SdlPacing {

void Poll();
void WaitRetrace();
void Delay(unsigned delayMs);

}  // namespace SdlPacing
