// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fills geometry[1 .. pointCount] from the points; moves an end position one pixel when a
// segment would be vertical or horizontal (the change stays in the point table).
void PrepareGeometry();
