/*
 * The mode, retrace, palette and drawing calls do nothing here and return at once; only IntToStr
 * yields a result, plain decimal text.
 */
#include "platform/vga_screen.h"
void SetVideoMode(uint16_t) {}
void WaitVerticalRetrace() {}
std::string IntToStr(int32_t v) { return std::to_string(v); }
void VgaDrawText(const std::string&, int, int, uint8_t) {}
void VgaPutPixel(int, int, uint8_t) {}
void VgaHLine(int, int, int, uint8_t) {}
void VgaHLineFast(int, int, int, uint8_t) {}
void VgaRectangle(int, int, int, int, uint8_t) {}
void VgaFillBox(int, int, int, int, uint8_t) {}
void VgaSetPalette(uint8_t, uint8_t, uint8_t, uint8_t) {}
