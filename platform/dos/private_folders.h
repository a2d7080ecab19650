// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's private folders on the host: how one is marked with its owner, how a folder
// is known as one, and how those whose owner is provably gone are removed.
#include <string>
#include <vector>

// QV and six capitals or digits: its own 8.3 name, so that no alias of it can shift.
bool IsPrivateFolderName(const std::string& hostName);
// Writes the owner record (this process) into a folder just made; false when it cannot.
bool MarkPrivateFolder(const std::string& hostPath);
// True for a folder that carries an owner record: a private folder of this program.
bool IsPrivateFolder(const std::string& hostPath, const std::string& hostName);
// Removes, in each base folder, the private folders of this user whose owner no longer runs:
// on another boot, or whose process is gone or is another process now. A folder that cannot
// be proven stale (no record, another user, another pid namespace, a subfolder) stays.
void RemoveStalePrivateFolders(const std::vector<std::string>& bases);
