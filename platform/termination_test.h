// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests ask of the termination unit: which signal was caught. The program never calls this.

// The signal that asked the process to end, 0 while none has.
int TerminationSignal();
