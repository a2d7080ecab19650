// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changing control points: a click selects one, which may then be placed anew, deleted or
// given other settings.
// Command 10: edits points until Enter or Esc.
void EditPointsCommand();
// The point whose start position is nearest to the image position (x, y), closer than 15
// pixels; the lowest number among equally near ones; 0 when there is none.
int PickPoint(int x, int y);
