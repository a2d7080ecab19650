/*
 * Stands in for a screen that shows nothing: drawing calls have no effect, and the few calls with
 * results give fixed values.
 */
#include "platform/graphics_kit.h"
bool DetectVesa() { return false; }
// Both outputs are set whatever size is asked for, so the caller never reads them unset.
void SetTrueColorMode(uint16_t, uint16_t, uint8_t& b, uint8_t& s) { b = 4; s = 1; }
void SetTextMode() {}
void XorOn() {}
void XorOff() {}
void PutPixel(int, int, uint8_t, uint8_t, uint8_t) {}
void GetPixel(int, int, uint8_t& b, uint8_t& g, uint8_t& r) { b = g = r = 0; }
void HLine(int, int, int, uint8_t, uint8_t, uint8_t) {}
void VLine(int, int, int, uint8_t, uint8_t, uint8_t) {}
void Line(int, int, int, int, uint8_t, uint8_t, uint8_t) {}
void Rectangle(int, int, int, int, uint8_t, uint8_t, uint8_t) {}
void Circle(int, int, int, uint8_t, uint8_t, uint8_t) {}
void FillBox(int, int, int, int, uint8_t, uint8_t, uint8_t) {}
// Unlike GetPixel, which reports black, this leaves the caller's buffer unwritten.
void ReadScreenBlock(int, int, int, int, void*) {}
void WriteScreenBlock(int, int, int, int, const void*) {}
void DrawChar(int, int, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void ClearScreen() {}
