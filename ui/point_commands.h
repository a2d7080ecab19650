// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two point commands. Adding: each point a click on the start image and one on the end
// image, with the keys that set the next point's settings in between. Changing: a click selects
// a point, which may then be placed anew, deleted or given other settings.

// Command 9: adds points until Enter or Esc; Backspace takes the last one back.
void AddPointsCommand();
// Command 10: edits points until Enter or Esc.
void EditPointsCommand();
// The point whose start position is nearest to the image position (x, y), closer than 15
// pixels; the lowest number among equally near ones; 0 when there is none.
int PickPoint(int x, int y);
