// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder that many whole files are written into: found and listed once, then written from
// any number of threads at once, each file complete under its name or not changed at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/folder.h"

struct OutputFolder {
  std::string hostDir;
  std::vector<FolderEntry> entries;  // as listed when the folder was opened
  unsigned permissions = 0644;       // what a new file gets, the creation mask applied
};

// Finds and lists the folder a DOS path names; false with the DOS error code when it does not
// name one. Call it while no other thread uses the DOS files.
bool OpenOutputFolder(const std::string& dosPath, OutputFolder& folder, uint8_t& error);
// Writes the file of DOS name `name` (no folder) with exactly these bytes. They go to a
// private name in the same folder first, which takes the file's name only when all are
// written, so a failure leaves the folder as it was. A name that the folder lists as a
// directory or a read-only file is refused as CreateFile refuses it. 0, or the DOS error code.
uint8_t WriteWholeFile(const OutputFolder& folder, const std::string& name, const void* bytes,
                       size_t size);
