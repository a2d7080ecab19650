// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fifteen toolbar commands: their numbers by name, their names in the status line, and
// running one. Each number is its button's place from the left (1 ... 15) and indexes
// App.available and App.commandNames, so the names stay plain numbers.
namespace Command {
enum Id : int {
  Exit = 1,
  NewProject = 2,
  LoadProject = 3,
  SaveProject = 4,
  SaveProjectAs = 5,
  LoadImages = 6,
  SaveAllFrames = 7,
  SaveSomeFrames = 8,
  AddPoints = 9,
  EditPoints = 10,
  Compute = 11,
  Play = 12,
  Options = 13,
  Info = 14,
  Help = 15,
};
constexpr int Count = 15;
}  // namespace Command

// Fills App.commandNames[1..15] with the code page 437 names the status line shows while the
// pointer is over a button.
void FillCommandNames();
// Runs toolbar command k (Command::Exit ... Command::Help); the answer of Command::Exit becomes
// App.quitRequested.
void RunCommand(int command);
