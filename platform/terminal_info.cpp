// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_info.h"

#include <unistd.h>

// Relies on isatty returning 1 only for a terminal; its error result, 0, counts as none.
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
