// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a random session for the headless program: from a seed, a script of whole user
// actions over every command, each leaving the program back at its toolbar.
#include <cstdint>
#include <string>

struct SessionPlan {
  uint32_t seed = 1;
  int actions = 1000;  // toolbar commands and pointer play, each several script lines
  int snapEvery = 0;   // a snapshot (a0010.png ...) after every so many actions; 0: none
  bool large = false;  // the program started as "qvelor 800x600"
};

// The script text. The files it names are those that PrepareSessionDrive lays out: the
// program and the sample pair in C:\PROG, projects saved into C:\PROJ, a second drive D:.
std::string WriteSessionScript(const SessionPlan& plan);
