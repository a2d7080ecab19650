// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
void RefreshAvailability();
void DrawButtonState(int button, int state);  // state 0 normal, 1 hover, 2 pressed, 3 unavailable
void DrawToolbarButtons();
void ToolbarInteraction();
