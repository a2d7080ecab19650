// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One toolbar button drawn in one of its four looks: its bevel and its icon. The toolbar and
// the build's icon tool share it.

// Draws button k (Command::Exit ... Command::Help) at its place in the toolbar; state 0 normal,
// 1 pointer over it, 2 pressed, 3 not available.
void DrawButtonState(int button, int state);
