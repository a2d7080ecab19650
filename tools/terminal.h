// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one thing the renderer asks of the terminal.
bool StandardErrorIsTerminal();
