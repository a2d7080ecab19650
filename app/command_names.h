// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the fifteen toolbar commands, shown in the status line while the pointer is
// over a button.

// Fills App.commandNames[1..15] with the code page 437 names.
void FillCommandNames();
