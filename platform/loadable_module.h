// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared libraries loaded while the process runs, for the parts only some runs need.
#include <string>

struct LoadableModule;

// False where no library can be loaded at all: the web build.
bool HostLoadsModules();
// The library at path with every symbol bound now, its own names kept out of the process's;
// nullptr with the loader's reason (without the file's name, which the caller's message has).
LoadableModule* LoadModule(const std::string& path, std::string& reason);
// The address of a symbol of the module, nullptr when it has none.
void* ModuleSymbol(LoadableModule* module, const char* name);
void UnloadModule(LoadableModule* module);
// The folder of the running program's file, empty when the host does not tell.
std::string RunningBinaryFolder();
