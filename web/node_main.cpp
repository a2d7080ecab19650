// SPDX-License-Identifier: GPL-3.0-or-later
// The program for node: the same entry as natively, with no window offered, so it runs headless
// on QVELOR_SCRIPT (or on the text screen alone, as the native program without a display).
#include "app/startup.h"

int main(int argc, char** argv) { return ProgramEntry(argc, argv); }
