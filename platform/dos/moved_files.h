// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a project names, found again when the project's folder was moved or copied to
// another machine: beside the project file, under their own file names.
#include <string>

// storedName when it reaches a file, or nothing else does; otherwise the file of the same
// last component in the folder of projectName (a DOS path), where one is there.
std::string NameBesideProject(const std::string& storedName, const std::string& projectName);
