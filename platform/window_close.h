// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The request to close the program's window, which the program answers as its own exit: the
// backends note it (the close button, a script's close line), the program takes it.

// The window's close button was pressed, or a script's close line was reached.
void RequestWindowClose();
// True once for each request not yet taken, however close together they came. Nothing ends the program by itself: a
// request made inside a dialog or a computation waits here until the toolbar asks for it.
bool TakeCloseRequest();
