// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing stored frames as the program's frame files.
#include <string>

// File name of frame n: BASE, two digits (three for frame 100), ".bmp".
std::string FrameFileName(const std::string& baseName, int n);
// Writes frame n from the frame store as folderDos + its name (folderDos ends in a backslash,
// or is a drive "C:" whose current folder is meant),
// with the bytes the program's own frame files have; false with a message when the file
// cannot be created or written whole.
bool WriteFrameFile(const std::string& folderDos, const std::string& folderShown,
                    const std::string& baseName, int n, bool verbose, std::string& error);
