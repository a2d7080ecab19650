// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The true-colour screen. Colours are passed blue, green, red, as the program has always
// passed them. The surface ignores pixels outside itself, except that one invisible guard
// column (x = width) and guard row (y = height) are kept, so that a frame as large as the
// screen, drawn one pixel right and down of its place, is still drawn and read back whole.
// Pixels are 4 bytes in the screen's own format: blue, green, red, 0.
#include <cstdint>

bool DetectVesa();
// status: 0 set, 1 no such mode, 2 the mode query was refused, 3 the set failed
void SetTrueColorMode(uint16_t width, uint16_t height, uint8_t& bytesPerPixel, uint8_t& status);
void SetTextMode();

void XorOn();
void XorOff();
// Whether pixels are drawn by exclusive-or now (block copies never are).
bool XorDrawing();

void PutPixel(int x, int y, uint8_t blue, uint8_t green, uint8_t red);
void GetPixel(int x, int y, uint8_t& blue, uint8_t& green, uint8_t& red);
void HLine(int x, int y, int n, uint8_t blue, uint8_t green, uint8_t red);
void VLine(int x, int y, int n, uint8_t blue, uint8_t green, uint8_t red);
void Line(int x1, int y1, int x2, int y2, uint8_t blue, uint8_t green, uint8_t red);
void Rectangle(int x, int y, int w, int h, uint8_t blue, uint8_t green, uint8_t red);
void Circle(int x, int y, int r, uint8_t blue, uint8_t green, uint8_t red);
void FillBox(int x, int y, int w, int h, uint8_t blue, uint8_t green, uint8_t red);
void ReadScreenBlock(int x, int y, int w, int h, void* buffer);
void WriteScreenBlock(int x, int y, int w, int h, const void* buffer);
// Between these two calls, made on the main thread, ReadScreenBlock and WriteScreenBlock may be
// called from several threads at once, each on rows no other thread touches; nothing else may
// draw, and no host call may come, until EndSharedRows, which counts the change once.
void BeginSharedRows();
void EndSharedRows();
void DrawChar(int x, int y, uint8_t code, uint8_t size, uint8_t blue, uint8_t green, uint8_t red);
void ClearScreen();
