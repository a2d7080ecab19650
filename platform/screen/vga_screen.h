// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 256-colour 320 x 200 screen of the file dialogs, its palette, its 8 x 8 font,
// the retrace wait, and the decimal conversion every text uses.
#include <cstdint>
#include <string>

void SetVideoMode(uint16_t mode);  // the program passes 13h
void WaitVerticalRetrace();        // waits for the next presented frame
std::string IntToStr(int32_t value);
void VgaDrawText(const std::string& text, int x, int y, uint8_t colour);  // code page 437
void VgaPutPixel(int x, int y, uint8_t colour);
void VgaHLine(int x1, int x2, int y, uint8_t colour);
void VgaHLineFast(int x1, int x2, int y, uint8_t colour);
void VgaRectangle(int x, int y, int w, int h, uint8_t colour);
void VgaFillBox(int x, int y, int w, int h, uint8_t colour);
void VgaSetPalette(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);  // 6-bit values
