// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_close.h"

#include "platform/host/host.h"

// Hands the question straight to the host, which keeps the pending requests.
bool TakeCloseRequest() { return HostTakeCloseRequest(); }
