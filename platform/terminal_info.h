// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a tool asks of the terminal it runs in.

// True when standard error goes to a terminal, where a progress line may be redrawn.
bool StandardErrorIsTerminal();
