// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The request to close the program's window, which the program answers as its own exit.

// True once for each press of the window's close button since the last call (a script's
// close line in the headless run). Nothing ends the program by itself: a request made inside
// a dialog or a computation waits here until the toolbar asks for it.
bool TakeCloseRequest();
