// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of the computed frames and the step through the source images that gives it.

// frameWidth and frameHeight from the image size and the size divisor (0 and 1: full size).
void SetFrameSize();
// displayScale, with 0 taken as 1 (the same source positions, and the key frames are kept).
int SourceScale();
