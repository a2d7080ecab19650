// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options dialog (frame count, size divisor, cross-fade window) and the information box,
// with the rules they check their values by.
#include <cstdint>

void OptionsCommand();
void InfoCommand();

// The size divisor is refused when it would shrink a frame of a w x h pair to nothing
// (w or h 0: no pair to measure against, only 1 ... 255 counts).
bool DivisorAccepted(int32_t divisor, int32_t imageWidth, int32_t imageHeight);
// Computed images of frameWidth x frameHeight that fit into xmsKb beside the two source
// images; 0 for a frame of no pixels; clamped into 32 bits.
int32_t FrameCapacity(int64_t xmsKb, int32_t imageWidth, int32_t imageHeight,
                      int32_t frameWidth, int32_t frameHeight);
