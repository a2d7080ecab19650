// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/font.h"

// A uint8_t code cannot index past the table's 256 glyphs.
const uint8_t* TallGlyph(uint8_t code) { return TallGlyphs[code]; }

const uint8_t* SmallGlyph(uint8_t code) { return SmallGlyphs[code]; }
