// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run may not write over what it reads, nor write one file twice: each output is compared
// with the inputs and with the other outputs by the file it would replace.
#include <string>
#include <vector>

#include "platform/file_identity.h"

struct RunInput {
  FileIdentity identity;
  std::string what;  // as a message names it: "the project", "the start image"
};

struct RunOutput {
  std::string path;  // host path
  std::string what;  // "--gif", "frame 2"
};

// Empty when every output is a file of its own; else the message for the first clash found.
// A link at an output's name is replaced, not written through, so it is the link that counts.
// Names not there yet are told apart by their folder and their name, upper and lower case
// alike, as the DOS files see them.
std::string FindOutputClash(const std::vector<RunInput>& inputs, const std::vector<RunOutput>& outputs);
