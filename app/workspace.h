// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work screen: the true-colour mode, the toolbar and status line, the two images and the
// markers of the points, drawn whole.
// Sets the screen mode when it is needed and draws the whole work screen anew.
void BuildWorkspace();
// The program's name in the toolbar, with its top-left corner at (x, y).
void DrawTitle(int x, int y);
