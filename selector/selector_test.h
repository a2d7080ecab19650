// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What in-process tests and the selector's fuzz target ask of the file selector: a folder of
// their own for its list files. The program never calls this.
#include <string>

// The list files go into this DOS folder (ending in a backslash) instead of the program's
// private folder; an empty name goes back to the private folder.
void OverrideSelectorListFolder(const std::string& dosFolder);
