// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window backend's input: SDL's key and text events as BIOS keys in the type-ahead
// buffer, and the host pointer with its buttons.
#include "platform/host/host_backend.h"

namespace SdlInput {

// Handles every event queued; false when there was none.
bool PumpEvents();
// The pointer as one reading of the driver sees it (button latches, mouse_units.h).
HostPointer Pointer();
void WarpPointer(int x, int y);

}  // namespace SdlInput
