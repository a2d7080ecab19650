// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text screen is the terminal: lines go to standard output, code page 437 shown as UTF-8.
#include <string>

void WriteLine(const std::string& cp437Text);
