// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds and loads the video encoder module, once per process, only when a video is asked for.
#include <string>

#include "tools/video_module.h"

// The module at path; nullptr with a message naming the file and the loader's reason.
// A module once loaded stays loaded, and later calls return its table whatever the path.
const QvVideoModule* LoadVideoModuleAt(const std::string& path, std::string& error);
// The module beside the running binary (the build tree), else in the installed program's
// folder as seen from the installed binary's folder. Never the current folder or the
// library search path: the renderer runs the module it was installed with.
const QvVideoModule* LoadVideoModule(std::string& error);
