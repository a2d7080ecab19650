// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_close.h"

namespace {

// One window per process. Each request is kept until the program takes it: two presses while
// the program is busy are two answers, the second the yes to the question the first brings.
int CloseRequests = 0;

}  // namespace

void RequestWindowClose() { ++CloseRequests; }

bool TakeCloseRequest() {
  if (CloseRequests == 0) return false;
  --CloseRequests;
  return true;
}
