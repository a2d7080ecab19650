#pragma once
// Writing stored frames as the program's frame files.
#include <string>

// File name of frame n: BASE, two digits (three for frame 100), ".bmp".
std::string FrameFileName(const std::string& baseName, int n);
// Writes frames first ... last from the frame store into the DOS folder folderDos (ending
// in a backslash); false with a message when a file cannot be created or written whole.
bool WriteFrameFiles(const std::string& folderDos, const std::string& folderShown,
                     const std::string& baseName, int first, int last, bool verbose,
                     std::string& error);
