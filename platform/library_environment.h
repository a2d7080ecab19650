// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the libraries a tool loads take from the environment: a folder of this run's own for
// the temporaries they leave in TMPDIR, removed at every exit, signals included, and their
// resource limits. Set before the libraries start, since they read it once.
#include <string>

// Makes the folder in TMPDIR (or /tmp) and points TMPDIR and MAGICK_TEMPORARY_PATH at it;
// false with the reason when it cannot be made, and then the environment is left as it was.
// Once is enough; later calls do nothing.
bool ConfineLibraryTemporaries(std::string& error);
// Sets a variable a library reads, overriding what the caller's environment says.
void SetLibrarySetting(const char* name, const std::string& value);
// Empties and removes the folder; safe in a signal handler. Normal exits call it themselves.
void RemoveLibraryTemporaries();
