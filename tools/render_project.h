// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a project and its two images for qvelor-render, with the program's own units.
#include <string>

// Reads the project into App and loads both images into the frame store. False with a
// message naming the file and the rule that refused it.
bool LoadRenderProject(const std::string& projectHostPath, std::string& error);
