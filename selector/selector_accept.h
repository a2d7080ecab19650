// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accepting a choice in the file selector: a typed name, a file, a drive or a directory.
#include <string>

#include "selector/selector_state.h"

// The current drive and directory followed by the name.
std::string FullPath(const std::string& name);
// Accepts what the focused box holds; called with Rebuild already set.
void AcceptFocused(SelectorState& s);
void AcceptNameField(SelectorState& s);
void AcceptFileList(SelectorState& s);
void AcceptDirList(SelectorState& s);
