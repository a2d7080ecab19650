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

// Where the program works, and what keeps it from saving its work there.
struct ProgramFolderChoice {
  std::string folder;   // host path, absolute, without a final '/'
  std::string problem;  // why saves there will fail, for standard error; empty when they work
};

// The folder the program should take for its own: HOME/qvelor for an installed program
// (its folder is QV_INSTALL_PROGRAMDIR under a prefix, writable or not) or one whose folder
// cannot be written; otherwise, or when no user folder can be made, the real one.
ProgramFolderChoice ChooseProgramFolder(const std::string& realProgramFile, const std::string& home,
                                        bool programFolderWritable);
