// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's icon: the program's toolbar button, drawn at build time by qvicongen.
// WindowIconEdge x WindowIconEdge pixels, each red, green, blue, alpha, rows from the top.
extern const int WindowIconEdge;
extern const unsigned char WindowIconRgba[];
