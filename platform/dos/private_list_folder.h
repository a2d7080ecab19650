// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// This run's private folder (owner-only, removed at exit), where the file selector writes
// its list files.
#include <string>

// The folder as a DOS path ending in a backslash; made at the first call, empty when no
// drive reaches a folder where one can be made.
std::string PrivateListFolder();
// Removes the private folders that earlier runs left behind (ended by kill -9, a crash or a
// power cut) and that provably belong to no running process; called once at start.
void RemoveStalePrivateListFolders();
// Abandons the unfinished saves and removes the private folder; called once before the
// process ends.
void DosFilesShutdown();
