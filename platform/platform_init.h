// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts the platform units in the order they depend on each other:
// keyboard, sound and timing; text and palette; DOS files.
void PlatformInit(int argc, char** argv);
