// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_options.h"

#include <charconv>
#include <cstring>

#include "tools/printable_name.h"

namespace {

bool ParseCount(const char* text, int low, int high, int& value) {
  const char* end = text + std::strlen(text);
  int parsed = 0;
  const auto result = std::from_chars(text, end, parsed);
  if (result.ec != std::errc() || result.ptr != end || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// The program names its frames with at most six characters a DOS name can hold.
bool UsableBaseName(const std::string& name) {
  if (name.empty() || name.size() > 6) return false;
  for (unsigned char c : name) {
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && std::strchr("_-!#$%&'()@^`{}~", c) == nullptr) return false;
  }
  return true;
}

}  // namespace

const char* RenderUsage() {
  return "usage: qvelor-render PROJECT.QVX [-o DIR] [--name BASE] [--first N] [--last N]\n"
         "                     [--threads N] [--quiet] [--verbose]\n"
         "\n"
         "Renders the morph sequence of a Quintavelorn project without a window, exactly as\n"
         "the program computes it on its 640 x 480 screen, and writes the frames as the\n"
         "program's \"Speichere alle berechneten Bilder\" does: BASE01.bmp, BASE02.bmp ...\n"
         "(frame 100 gets three digits), 24-bit bitmaps with a 54-byte header.\n"
         "\n"
         "The images are found by the names stored in the project, through the DOS drive\n"
         "mapping (QVELOR_DRIVE_<LETTER>); a name that leads to no file is looked for, by its\n"
         "last component in any case, in the project file's own folder. Both images must pass\n"
         "the program's admission rules (24-bit, width a multiple of 4 and at most 640, at\n"
         "most 480 rows, room in the frame store of QVELOR_XMS_KB KB, both of one size).\n"
         "\n"
         "  -o DIR        folder for the frames (default: the current folder); must exist\n"
         "  --name BASE   base name of the frame files, 1 to 6 characters (default: frame)\n"
         "  --first N     first frame to write (default: 1)\n"
         "  --last N      last frame to write (default: the project's frame count)\n"
         "  --threads N   threads to compute with, 1 to 256 (default: one per core)\n"
         "  --quiet       no progress bar\n"
         "  --verbose     name every file written, on standard output\n"
         "  --help        this text\n"
         "\n"
         "A progress bar is shown on standard error when it is a terminal. Exit status:\n"
         "0 success, 1 the project, an image or an output file was refused or failed\n"
         "(the message says which and why), 2 a usage error.\n";
}

bool ParseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    auto value = [&]() -> const char* { return argv[++i]; };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
    } else if (arg == "-o" || arg == "--name" || arg == "--first" || arg == "--last" ||
               arg == "--threads") {
      if (!hasValue) {
        error = arg + " needs a value";
        return false;
      }
      const char* text = value();
      if (arg == "-o") {
        options.outputDir = text;
        if (options.outputDir.empty()) {
          error = "-o needs a folder";
          return false;
        }
      } else if (arg == "--name") {
        options.baseName = text;
        if (!UsableBaseName(options.baseName)) {
          error = "--name " + PrintableHostName(options.baseName) +
                  ": a base name has 1 to 6 letters, digits or characters of DOS names";
          return false;
        }
      } else if (arg == "--threads") {
        if (!ParseCount(text, 1, 256, options.threads)) {
          error = "--threads " + PrintableHostName(text) + ": a number from 1 to 256";
          return false;
        }
      } else {
        int& frame = arg == "--first" ? options.firstFrame : options.lastFrame;
        if (!ParseCount(text, 1, 100, frame)) {
          error = arg + " " + PrintableHostName(text) + ": a frame number from 1 to 100";
          return false;
        }
      }
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + PrintableHostName(arg);
      return false;
    } else if (options.projectPath.empty()) {
      options.projectPath = arg;
    } else {
      error = "only one project can be rendered at a time (" + PrintableHostName(arg) + ")";
      return false;
    }
  }
  if (options.help) return true;
  if (options.projectPath.empty()) {
    error = "no project file given";
    return false;
  }
  if (options.firstFrame != 0 && options.lastFrame != 0 && options.firstFrame > options.lastFrame) {
    error = "--first " + std::to_string(options.firstFrame) + " is after --last " +
            std::to_string(options.lastFrame);
    return false;
  }
  return true;
}
