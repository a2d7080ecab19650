// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The project the suggestions go into, read and written with the program's own units.
#include <string>
#include <vector>

#include "app/app_state.h"
#include "tools/suggest_picture.h"

// Reads the project into App and both of its pictures, found as qvelor-render finds them and
// admitted by the program's rules. False with a message naming the file and the reason.
bool LoadSuggestProject(const std::string& projectHostPath, Picture& start, Picture& end, std::string& error);
// The points of App's table.
std::vector<ControlPoint> ProjectPoints();
// App's project with these points, written whole to the host path through the project
// writer's encoding, under a temporary name renamed when complete. False with a message.
bool WriteSuggestedProject(const std::string& hostPath, const std::vector<ControlPoint>& points, std::string& error);
// Any text written whole in the same way.
bool WriteWholeText(const std::string& hostPath, const std::string& text, std::string& error);
