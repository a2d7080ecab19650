// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Snapshots of the screen as PNG files, for the headless backend's scripts.
#include <string>

// Writes the screen now shown (the visible true-colour surface, or the 320 x 200 screen
// through its palette) as a PNG file at a host path.
bool WriteScreenPng(const std::string& hostPath);
