// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SDL2 window as the program's backend. Only the program calls this (before the platform
// starts) and links the window library; without it the host has the headless backend or none.
void UseWindowBackend();
