// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_close.h"

namespace {

// One window per process, and a request is kept until the program takes it.
bool CloseRequested = false;

}  // namespace

void RequestWindowClose() { CloseRequested = true; }

bool TakeCloseRequest() {
  const bool requested = CloseRequested;
  CloseRequested = false;
  return requested;
}
