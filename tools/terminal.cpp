// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/terminal.h"

#include <unistd.h>

// Tells whether standard error is a terminal; a closed descriptor counts as none.
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
