// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names and texts as a message may print them: nothing in them can steer the user's terminal.
#include <string>
#include <string_view>

// A name in code page 437 (a DOS name, a name from a project file) as UTF-8, with every
// control character written as \xNN.
std::string PrintableName(std::string_view raw);
// A host name (a path given on the command line or found on disk): valid UTF-8 stays as it
// is; control characters (C0, DEL, C1) and bytes that are not UTF-8 are written as \xNN.
std::string PrintableHostName(std::string_view raw);
