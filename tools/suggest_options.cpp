// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_options.h"

#include <charconv>
#include <vector>

#include "app/app_state.h"
#include "platform/printable_name.h"

namespace {

// Turns the arguments of qvelor-suggest into a SuggestOptions and holds the help text.
// ParseSuggestOptions walks the arguments once: plain switches set a bool, mode names go through
// SetMode, an option that TakesValue knows hands the argument after it to SetValue, and words that
// are no option are collected as project names. The first bad argument ends the walk with a
// message in error, while options keeps what was set before it. Rules that span several options
// are tested after the walk, so they hold in whatever order the arguments came. Paths are only
// stored here, not opened.
bool TakesValue(const std::string& arg) {
  return arg == "-o" || arg == "--max" || arg == "--marks" || arg == "--text" || arg == "--from-text" ||
         arg == "--model";
}

// Automatic doubles as "no mode named yet", so the first mode is accepted, the same one may be
// repeated, and a different one is refused. With --faces --features the second call fails and its
// message starts with --features.
bool SetMode(SuggestOptions& options, SuggestMode mode, const std::string& arg, std::string& error) {
  if (options.mode != SuggestMode::Automatic && options.mode != mode) {
    error = arg + ": only one of --faces, --features and --anchored";
    return false;
  }
  options.mode = mode;
  return true;
}

// Expects an arg that TakesValue accepts: the last branch treats whatever is left as --model, so
// an option added to TakesValue needs its own branch here or its value would end up in modelPath.
// An option given twice keeps the later value.
bool SetValue(SuggestOptions& options, const std::string& arg, const std::string& text, std::string& error) {
  // An empty value must not be stored, because an empty path already has a meaning in the options:
  // no -o, or no --from-text.
  if (text.empty()) {
    error = arg + " needs a file name";
    if (arg == "--max") error = "--max needs a number";
    return false;
  }
  if (arg == "--max") {
    int n = 0;
    // from_chars skips no spaces, takes no plus sign and stops at the first character that is no
    // digit, so the stop position has to be compared with the end. "12x" stops at the x and is
    // refused, "-3" parses but is below 1, and a number too large for an int comes back as an
    // error code.
    const auto [stop, code] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (code != std::errc() || stop != text.data() + text.size() || n < 1 || n > MaxPoints) {
      error = "--max " + PrintableHostName(text) + ": a number 1 ... " + std::to_string(MaxPoints);
      return false;
    }
    options.maxPoints = n;
  } else if (arg == "-o") {
    options.outputPath = text;
  } else if (arg == "--marks") {
    options.marksPath = text;
  } else if (arg == "--text") {
    options.textPath = text;
  } else if (arg == "--from-text") {
    options.fromTextPath = text;
  } else {
    options.modelPath = text;
  }
  return true;
}

}  // namespace

// The numbers are typed into the text and do not follow the code: the 2.5 and 20 ... 80 of the
// radius rule, the range that --max checks against MaxPoints and the default of maxPoints have to
// be changed here by hand as well.
const char* SuggestUsage() {
  return "usage: qvelor-suggest PROJECT.QVX [--faces | --features | --anchored] [-o OUT.QVX]\n"
         "                      [--keep] [--max N] [--marks FILE.png] [--text FILE]\n"
         "                      [--from-text FILE] [--flow] [--model FILE] [--quiet]\n"
         "\n"
         "Suggests control points for a project's two pictures and writes the project with\n"
         "them, its pictures and options kept; the program loads and edits them as any others.\n"
         "\n"
         "  --faces          the 68 landmarks of one face on each picture, landmark k on the\n"
         "                   start picture paired with landmark k on the end picture, with\n"
         "                   points around the face and along the border that follow them\n"
         "  --features       for two shots of one subject: matched details (SIFT, checked\n"
         "                   by RANSAC), spread evenly over the picture, and a grid between\n"
         "  --anchored       the points already in the project (at least 3) map the start\n"
         "                   picture onto the end picture; the landmarks of a face on\n"
         "                   either picture are carried through that map, a grid fills the\n"
         "                   rest. The anchors stay as they are. For a face and a cat.\n"
         "                   Without a mode: --faces when each picture shows one face,\n"
         "                   else --features when the pictures match, else a refusal\n"
         "  -o OUT.QVX       write another project (default: replace PROJECT.QVX)\n"
         "  --keep           append the suggestions to the points already there\n"
         "                   (always so with --anchored)\n"
         "  --max N          at most N points in the project (1 ... 250, default 250)\n"
         "  --marks FILE.png both pictures side by side, the numbered pairs joined by lines\n"
         "  --text FILE      also write the points as lines \"sx sy ex ey radius t0 t1\"\n"
         "  --from-text FILE take the points from such a file instead of suggesting them\n"
         "  --flow           with --features: the grid follows the optical flow (DIS)\n"
         "                   rather than a smooth map through the matches\n"
         "  --model FILE     the 68-landmark model (default: the one of Debian's\n"
         "                   libdlib-data, /usr/share/dlib/shape_predictor_68_face_landmarks.dat)\n"
         "  --quiet          do not name the written files\n"
         "  --help           this text\n"
         "  --version        the version\n"
         "\n"
         "Each radius is 2.5 x the distance to the point's third-nearest neighbour, held\n"
         "within 20 ... 80; each time window is 0 ... 1. The project's pictures are found as\n"
         "qvelor-render finds them (through the drives, or beside the project).\n"
         "\n"
         "The written files are named on standard output. Each is written under a temporary\n"
         "name beside its target and renamed when whole. Exit status: 0 success, 1 a\n"
         "refusal (a project or picture that cannot be read, no suggestion found, a file\n"
         "that could not be written; the message says which and why), 2 a usage error.\n";
}

// Expects options with their default values, since nothing is reset here; a mode left from an
// earlier call would clash with the one on this line.
bool ParseSuggestOptions(int argc, const char* const* argv, SuggestOptions& options, std::string& error) {
  std::vector<std::string> projects;
  for (int i = 1; i < argc; ++i) {
    // A null entry becomes an empty word, which counts as a project name and is refused after the
    // walk.
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--flow") {
      options.flow = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--faces" || arg == "--features" || arg == "--anchored") {
      const SuggestMode mode = arg == "--faces"      ? SuggestMode::Faces
                               : arg == "--features" ? SuggestMode::Features
                                                     : SuggestMode::Anchored;
      if (!SetMode(options, mode, arg, error)) return false;
    } else if (TakesValue(arg)) {
      if (i + 1 >= argc || !argv[i + 1]) {
        error = arg + " needs a value";
        return false;
      }
      // The next argument is consumed whatever it looks like, so a file name may begin with a
      // dash: "-o --keep" sets the output path to --keep and leaves keep false.
      if (!SetValue(options, arg, argv[++i], error)) return false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Only a dash with something after it gets here; a lone "-" and an empty argument go on to
      // the project names.
      error = "unknown option " + PrintableHostName(arg);
      return false;
    } else {
      projects.push_back(arg);
    }
  }
  // Help and version need no project, so they return before the checks below and leave projectPath
  // unset. The walk has still seen the whole line by then: --help beside an unknown option is an
  // error.
  if (options.help || options.version) return true;
  if (projects.size() != 1) {
    error = projects.empty() ? "a project is needed" : "only one project (" + PrintableHostName(projects[1]) + ")";
    return false;
  }
  if (projects[0].empty()) {
    error = "the project's name is empty";
    return false;
  }
  options.projectPath = projects[0];
  // SetMode is never given Automatic, so another value means that a mode was named on the line.
  if (!options.fromTextPath.empty() && options.mode != SuggestMode::Automatic) {
    error = "--from-text takes the points from the file; no mode goes with it";
    return false;
  }
  // Automatic is let through because it may settle on matched features, and there the flow is
  // used; when it settles on faces, the flag has no effect.
  if (options.flow && options.mode != SuggestMode::Features && options.mode != SuggestMode::Automatic) {
    error = "--flow goes with --features only";
    return false;
  }
  return true;
}
