// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a random session for the headless program: from a seed, a script of whole user
// actions over every command, each leaving the program back at its toolbar.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SessionPlan {
  uint32_t seed = 1;
  int actions = 1000;  // toolbar commands and pointer play, each several script lines
  int snapEvery = 0;   // a snapshot (a0010.png ...) after every so many actions; 0: none
  bool large = false;  // the program started as "qvelor 800x600"
};

struct SessionPoint {
  int x = 0, y = 0;  // screen position of the start
  bool operator==(const SessionPoint&) const = default;
};

struct SessionOptions {
  int frames = 8, scale = 1, startBlend = 250, endBlend = 750;  // blends in thousandths
  bool operator==(const SessionOptions&) const = default;
};

// What a project file holds as the session's model sees it.
struct SessionProject {
  bool loaded = false;  // names a pair of pictures that can be read
  std::vector<SessionPoint> points;
  SessionOptions options;
};

struct SessionScript {
  std::string text;
  std::map<std::string, SessionProject> projects;  // by DOS name: each file the session wrote, at its end
};

// The script and what it leaves in the project files. The files it names are those that
// PrepareSessionDrive lays out: the program and the sample pair in C:\PROG, projects saved
// into C:\PROJ, a second drive D:.
SessionScript WriteSessionScript(const SessionPlan& plan);
