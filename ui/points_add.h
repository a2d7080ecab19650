// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Adding control points: each a click on the start image and one on the end image, with the
// keys that set the next point's settings in between.
// Command 9: adds points until Enter or Esc; Backspace takes the last one back.
void AddPointsCommand();
