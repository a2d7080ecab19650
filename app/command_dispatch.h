// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs toolbar command k (Command::Exit ... Command::Help); the answer of Command::Exit becomes
// App.quitRequested.
void RunCommand(int command);
