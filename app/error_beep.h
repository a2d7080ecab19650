// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two short tones with which every command refuses an input.
void ErrorBeep();
