// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kit's 8 x 16 glyphs and the 8 x 8 glyphs of the 256-colour screen, by code page 437
// code. A glyph is one byte per row from the top, bit 7 the leftmost pixel.
#include <cstdint>

inline constexpr int GlyphWidth = 8;
inline constexpr int TallGlyphRows = 16;
inline constexpr int SmallGlyphRows = 8;

// Embedded at build time from the console fonts (generated font_data.cpp).
extern const uint8_t TallGlyphs[256][TallGlyphRows];
extern const uint8_t SmallGlyphs[256][SmallGlyphRows];

inline const uint8_t* TallGlyph(uint8_t code) { return TallGlyphs[code]; }    // TallGlyphRows bytes
inline const uint8_t* SmallGlyph(uint8_t code) { return SmallGlyphs[code]; }  // SmallGlyphRows bytes
