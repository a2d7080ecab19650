// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scratch folder a random session runs in: drive C: with the program, its help text and
// pictures good and bad in C:\PROG, an empty C:\PROJ for the projects a session saves, a second
// drive D:, and folders for the program's temporary files and home.
#include <string>

struct SessionDrive {
  std::string root;     // the scratch folder; nothing may be written outside it
  std::string driveC;   // root/c
  std::string driveD;   // root/d
  std::string program;  // the copy of the program, in C:\PROG
};

// Copies the program (and qvelor.txt beside it) and the sample pair from the source tree;
// false with a message on standard error when something could not be laid out.
bool PrepareSessionDrive(const std::string& root, const std::string& programFile, SessionDrive& drive);
