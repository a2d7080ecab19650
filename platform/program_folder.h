// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder the program finds beside itself. An installed program's folder is shared and
// usually read-only; a user who cannot write there gets a folder of their own, HOME/qvelor,
// with links to every file of the installed folder (help texts, sample pictures, the program),
// so that the program finds its files beside itself and saves the user's work beside them.
#include <string>

// Makes userFolder a folder of links to the files of programFolder but the program itself:
// a missing name gets its link, a link that leads elsewhere (an earlier installation) is led
// here again, and whatever else the user keeps there is left alone. False when userFolder is
// no folder the user can write.
bool MirrorProgramFolder(const std::string& programFolder, const std::string& userFolder,
                         const std::string& programName);

// The folder the program should take for its own: the real one when it can be written or no
// user folder can be made, else HOME/qvelor. Host paths, absolute, without a final '/'.
std::string ProgramFolderForUser(const std::string& realProgramFile, const std::string& home,
                                 bool programFolderWritable);
