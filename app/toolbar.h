// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolbar of the work screen: its fifteen buttons, which of them are available, and the
// pointer over them that starts a command.
#include "app/toolbar_buttons.h"

// Sets the frame size and App.available[] from the project: what each command needs.
void RefreshAvailability();
// Draws every button, as available or not.
void DrawToolbarButtons();
// Follows the pointer over the toolbar and the images until a click; the clicked button's
// command runs when it is available, else the status line says it is not.
void ToolbarInteraction();
