// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs toolbar command k (1 ... 15); command 1's answer becomes App.quitRequested.
void RunCommand(int command);
