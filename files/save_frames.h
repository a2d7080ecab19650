// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving computed frames as numbered BMP files: all of them, or a range the user types; with
// the frames' names and the message above the name question, as pure functions.
#include <cstddef>
#include <cstdint>
#include <string>

void SaveAllFramesCommand();
void SaveSomeFramesCommand();
// Asks for the base name, then writes frames first ... last, each from the frame store.
void SaveFrames(uint8_t first, uint8_t last);

// startDir + "\" + base + two or more digits + ".bmp".
std::string FrameFileName(const std::string& startDir, const std::string& baseName, int frame);
// False when the frame's name is no plain 8.3 name (a base of 6 with frame 100, a dot in the
// base): DOS would cut it down to the name of another frame and write over that one.
bool FrameNameFits(const std::string& baseName, int frame);
// prefix + folder + the message's closing words, the folder shortened from the front ("..." and its end)
// so that the whole text has at most maxChars characters.
std::string SavePathMessage(const std::string& prefix, const std::string& folder, size_t maxChars);
// The line above the name question: "Das Bild wird ..." for one frame, "Die N Bilder werden ..."
// for several, with the folder. It may run past the panel but not past the screen: drawn from
// x, its characters (8 pixels each, the first at x + 8) are held to the screen's width, and
// only a folder too long for that is shortened.
std::string SaveFramesMessage(int first, int last, const std::string& folder, int screenWidth, int x);
