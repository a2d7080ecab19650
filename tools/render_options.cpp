// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/printable_name.h"
#include "tools/video_formats.h"

namespace {

// Turns the argument list of qvelor-render into a RenderOptions and holds its usage text.
// ParseRenderOptions walks the arguments once and checks each value as it meets it, with small
// helpers for counts, sizes, base names and export paths. Only after the walk does it test how the
// options fit together, since they may come in any order. The first failure ends the parse with a
// message in error; options then keeps whatever was stored so far, so its contents count only
// after true. ExportPaths is the one list of export targets, from which the later checks also
// learn whether there are exports at all.
bool ParseCount(const char* text, int low, int high, int& value) {
  const char* end = text + std::strlen(text);
  int parsed = 0;
  const auto result = std::from_chars(text, end, parsed);
  // from_chars takes neither leading blanks nor a plus sign, and stops at the first character that
  // is no digit. So result.ptr must have reached the end: "10ms" parses as 10 but is refused for
  // the rest. Empty text and a number too large for int set ec. The caller's value is written only
  // on success, so a default survives a refusal.
  if (result.ec != std::errc() || result.ptr != end || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// The program names its frames with at most six characters a DOS name can hold.
bool UsableBaseName(const std::string& name) {
  // Six characters and a two-digit frame number fill the eight of a DOS name: "morphs" gives
  // "morphs01".
  if (name.empty() || name.size() > 6) return false;
  for (unsigned char c : name) {
    // The ranges are spelt out because isalnum follows the C locale. A byte above 127, such as one
    // of a UTF-8 umlaut, fails both this test and the list below.
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && std::strchr("_-!#$%&'()@^`{}~", c) == nullptr) return false;
  }
  return true;
}

// W x H as "320x240"; each side from 1 to 65535, the most a GIF's screen holds.
bool ParseSize(const char* text, int& width, int& height) {
  // The first x of either case divides the text. "320x240x2" leaves "240x2" for the second count,
  // which refuses it, and "320x" leaves an empty text, refused too.
  const char* cross = std::strpbrk(text, "xX");
  if (cross == nullptr) return false;
  const std::string w(text, cross);
  // The width is stored before the height is looked at, so "320xA" returns false with width
  // already 320.
  return ParseCount(w.c_str(), 1, 65535, width) && ParseCount(cross + 1, 1, 65535, height);
}

// The extension of a path's file name, lower case, without its dot; empty when it has none.
std::string ExtensionOf(const std::string& path) {
  // Only the last component counts, so the dot in "out.png/film" gives film no extension.
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.rfind('.');
  // A name that merely begins with a dot, as ".gif", has no extension. With several dots the last
  // one decides: "a.b.GIF" gives "gif".
  if (dot == std::string::npos || dot == 0) return {};
  std::string extension = name.substr(dot + 1);
  // The cast to unsigned char is needed: tolower is undefined for negative values, which a plain
  // char above 127 may have.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// A file name that promises another format would hold what its name denies: a GIF under
// .png opens as a broken PNG. A name of no known format's extension is the user's choice.
bool NamesAnotherFormat(const std::string& path, const std::string& own) {
  // Compared with what ExtensionOf returns, so each entry has to be lower case and without a dot.
  static const char* const Known[] = {"gif", "png", "bmp", "jpg", "jpeg", "webp", "tif", "tiff",
                                      "mp4", "webm", "mkv", "avi", "mov", "avif", "apng", "qvx"};
  const std::string extension = ExtensionOf(path);
  if (extension.empty() || extension == own) return false;
  return std::find(std::begin(Known), std::end(Known), extension) != std::end(Known);
}

// An export's file: a path that names a file, not a folder.
bool UsableExportPath(const std::string& arg, const std::string& path, std::string& error) {
  // Judged by the spelling alone; the disk is not asked.
  if (path.empty() || path.back() == '/') {
    error = arg + " needs a file name";
    return false;
  }
  return true;
}

// An empty path is an export nobody asked for, and passes. The value own does two jobs: it is the
// extension that is accepted, and "gif" or anything else picks the wording of the message.
bool ExportNamesItsFormat(const std::string& arg, const std::string& path, const std::string& own,
                          std::string& error) {
  if (path.empty() || !NamesAnotherFormat(path, own)) return true;
  error = arg + " " + PrintableHostName(path) + ": ." + ExtensionOf(path) + " names another format; " +
          (own == "gif" ? "a GIF" : "a contact sheet is a PNG, which") + " ends in ." + own;
  return false;
}

// Two exports under one name would leave only the one finished last.
bool DistinctTargets(const RenderOptions& options, std::string& error) {
  std::vector<std::filesystem::path> seen;
  for (const std::string& path : ExportPaths(options)) {
    namespace fs = std::filesystem;
    std::error_code code;
    // Paths are compared as absolute ones with links and dots resolved, so "a.gif" and "./a.gif"
    // count as one target. The weak form is needed because an export's file need not exist yet,
    // which plain canonical would report as an error.
    const fs::path full = fs::weakly_canonical(fs::absolute(path, code), code);
    if (std::find(seen.begin(), seen.end(), full) != seen.end()) {
      error = PrintableHostName(path) + ": named for two exports";
      return false;
    }
    seen.push_back(full);
  }
  return true;
}

}  // namespace

// The order is GIF, videos as given, then sheet. Repeats stay in the list on purpose of the check
// in DistinctTargets, which could not find a doubled name if they were dropped here.
std::vector<std::string> ExportPaths(const RenderOptions& options) {
  std::vector<std::string> paths;
  if (!options.gifPath.empty()) paths.push_back(options.gifPath);
  paths.insert(paths.end(), options.videoPaths.begin(), options.videoPaths.end());
  if (!options.sheetPath.empty()) paths.push_back(options.sheetPath);
  return paths;
}

// One string literal joined from its lines. The limits and defaults in it are plain text, not
// taken from the code: a range changed in ParseRenderOptions or a default changed in RenderOptions
// has to be changed here by hand.
const char* RenderUsage() {
  return "usage: qvelor-render PROJECT.QVX [-o DIR] [--name BASE] [--format bmp|png]\n"
         "                     [--gif FILE.gif] [--delay MS] [--gif-palette global|per-frame]\n"
         "                     [--video FILE.EXT] [--fps N] [--sheet FILE.png] [--hold MS]\n"
         "                     [--order pingpong|forward] [--scale N | --size WxH]\n"
         "                     [--first N] [--last N]\n"
         "                     [--threads N] [--quiet] [--verbose]\n"
         "\n"
         "Renders the morph sequence of a Quintavelorn project without a window, exactly as\n"
         "the program computes it on its 640 x 480 screen, and writes the frames as the\n"
         "program's \"Speichere alle berechneten Bilder\" (\"Save all computed frames\" in\n"
         "English) does: BASE01.bmp, BASE02.bmp ... (frame 100 gets three digits), 24-bit\n"
         "bitmaps with a 54-byte header.\n"
         "\n"
         "The images are found by the names stored in the project, through the DOS drive\n"
         "mapping (QVELOR_DRIVE_<LETTER>); a name that leads to no file is looked for, by its\n"
         "last component in any case, in the project file's own folder. Both images must pass\n"
         "the program's admission rules (24-bit, width a multiple of 4 and at most 640, at\n"
         "most 480 rows, room in the frame store of QVELOR_XMS_KB KB, both of one size).\n"
         "\n"
         "  -o DIR        folder for the frames (default: the current folder); must exist\n"
         "  --name BASE   base name of the frame files, 1 to 6 characters (default: frame)\n"
         "  --format F    bmp (default) or png: PNG frame files BASE01.png ... with the same\n"
         "                pixels\n"
         "  --gif FILE    an animated GIF that loops in the program's playback order,\n"
         "                frames 1 ... N ... 2 and round again, with one palette for all\n"
         "                frames (dithered)\n"
         "  --delay MS    time each GIF frame is shown, 20 to 655350 ms, in steps of 10\n"
         "                (default: 100)\n"
         "  --gif-palette P  global (default) or per-frame: a palette for each GIF frame,\n"
         "                truer colours for a larger file\n"
         "  --video FILE  a video in the same order, its format named by the extension:\n"
         "                H.264 in .mp4, VP9 in .webm, animated WebP in .webp, AV1 in\n"
         "                .avif (at least 64 x 64) or animated PNG in .apng; WebP and\n"
         "                APNG loop forever (may be given more than once);\n"
         "                H.264 and AV1 frames of odd width or height get the last column\n"
         "                or row repeated, as the formats need even sizes\n"
         "  --fps N       frames per second of the videos, 1 to 120 (default: 10)\n"
         "  --sheet FILE  a PNG contact sheet: every frame in a grid, numbered\n"
         "  --hold MS     the first and the last frame of the GIF and the videos shown MS\n"
         "                longer, 0 to 60000 (default: 0); at a constant frame rate\n"
         "                (MP4, WebM, AVIF) rounded to whole frames\n"
         "  --order O     pingpong (default): 1 ... N ... 2 and round again, as the\n"
         "                program plays; forward: 1 ... N and round again\n"
         "  --scale N     the exports (not the frame files) at N percent of the frame\n"
         "                size, 1 to 100\n"
         "  --size WxH    the exports (not the frame files) fitted inside W x H pixels,\n"
         "                keeping the frames' aspect ratio and never enlarged\n"
         "  --first N     first frame to write (default: 1)\n"
         "  --last N      last frame to write (default: the project's frame count)\n"
         "  --threads N   threads to compute with, 1 to 256 (default: one per core)\n"
         "  --quiet       no progress bar\n"
         "  --verbose     name every file written, on standard output\n"
         "  --help        this text\n"
         "  --version     the version of Quintavelorn this tool belongs to\n"
         "\n"
         "The exports (--gif, --video, --sheet) can be combined in one run; the sequence is\n"
         "computed once for all. --scale and --size need the video module, as --video\n"
         "does, and cannot be combined. With exports only, no frame files are written\n"
         "unless -o or --format asks for them. --first and --last choose the frames of\n"
         "every output.\n"
         "Each file is written beside its target under a temporary name and renamed when\n"
         "whole, so a failed or interrupted run leaves no half-written file.\n"
         "\n"
         "Environment: QVELOR_DRIVE_<LETTER> and QVELOR_XMS_KB as for the program.\n"
         "QVELOR_LANG=en gives the program qvelor its English texts and help; this tool's\n"
         "messages are English whatever it says.\n"
         "\n"
         "A progress bar is shown on standard error when it is a terminal. Exit status:\n"
         "0 success, 1 the project, an image or an output file was refused or failed\n"
         "(the message says which and why), 2 a usage error.\n";
}

// Expects options with the defaults of a fresh RenderOptions, since zero and empty fields are read
// below as "not given". True means that the line is usable, or that help or the version was asked
// for, in which case projectPath may be empty.
bool ParseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error) {
  bool framesAsked = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    // Moves the loop's own index on, so the value is not read again as an argument. It must be
    // called once per option and only after hasValue was found true, or it would step past the
    // last argument.
    auto value = [&]() -> const char* { return argv[++i]; };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
    } else if (arg == "-o" || arg == "--name" || arg == "--first" || arg == "--last" ||
               arg == "--threads" || arg == "--format" || arg == "--gif" || arg == "--delay" ||
               arg == "--gif-palette" || arg == "--video" || arg == "--fps" || arg == "--sheet" ||
               arg == "--hold" || arg == "--order" || arg == "--scale" || arg == "--size") {
      // Whatever follows is the value, even with a leading dash: "--name -x" sets the base name
      // "-x".
      if (!hasValue) {
        error = arg + " needs a value";
        return false;
      }
      const char* text = value();
      if (arg == "--format") {
        options.format = text;
        // Naming a format is a request for frame files, as -o is; --name is not, and beside an
        // export alone it brings none.
        framesAsked = true;
        if (options.format != "bmp" && options.format != "png") {
          error = "--format " + PrintableHostName(options.format) + ": bmp or png";
          return false;
        }
      } else if (arg == "--gif" || arg == "--sheet") {
        // A reference into options, so the assignment below stores the path. When the option is
        // repeated, the last path replaces the earlier one.
        std::string& path = arg == "--gif" ? options.gifPath : options.sheetPath;
        path = text;
        if (!UsableExportPath(arg, path, error)) return false;
      } else if (arg == "--video") {
        const std::string path = text;
        // Videos add up instead of replacing each other. The path is stored before its checks,
        // which does no harm as a failure ends the parse.
        options.videoPaths.push_back(path);
        if (!UsableExportPath(arg, path, error)) return false;
        if (VideoFormatOf(path) == nullptr) {
          error = "--video " + PrintableHostName(path) + ": the name must end in " + VideoFormatList();
          return false;
        }
      } else if (arg == "--delay") {
        // Browsers show a GIF frame of less than 20 ms for 100 ms, far slower than asked.
        if (!ParseCount(text, 20, 655350, options.delayMs)) {
          error = "--delay " + PrintableHostName(text) + ": milliseconds from 20 to 655350";
          return false;
        }
      } else if (arg == "--hold") {
        if (!ParseCount(text, 0, 60000, options.holdMs)) {
          error = "--hold " + PrintableHostName(text) + ": milliseconds from 0 to 60000";
          return false;
        }
      } else if (arg == "--order") {
        const std::string order = text;
        if (order != "pingpong" && order != "forward") {
          error = "--order " + PrintableHostName(order) + ": pingpong or forward";
          return false;
        }
        options.forward = order == "forward";
      } else if (arg == "--scale") {
        // The range starts at 1, so a 0 in scalePercent can only mean that no scale was given; the
        // checks after the loop rely on this. The same goes for sizeWidth, firstFrame and
        // lastFrame.
        if (!ParseCount(text, 1, 100, options.scalePercent)) {
          error = "--scale " + PrintableHostName(text) + ": a percentage from 1 to 100";
          return false;
        }
      } else if (arg == "--size") {
        if (!ParseSize(text, options.sizeWidth, options.sizeHeight)) {
          error = "--size " + PrintableHostName(text) + ": WxH, as 320x240, each from 1 to 65535";
          return false;
        }
      } else if (arg == "--gif-palette") {
        const std::string palette = text;
        // Set before the check: an unknown word sets false here and is then refused.
        options.gifPalettePerFrame = palette == "per-frame";
        if (palette != "global" && palette != "per-frame") {
          error = "--gif-palette " + PrintableHostName(palette) + ": global or per-frame";
          return false;
        }
      } else if (arg == "--fps") {
        if (!ParseCount(text, 1, 120, options.fps)) {
          error = "--fps " + PrintableHostName(text) + ": frames per second from 1 to 120";
          return false;
        }
      } else if (arg == "-o") {
        framesAsked = true;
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
        // Only --first and --last are left for this branch. An option added to the list of those
        // with a value needs its own branch above, or its value would be stored as the last frame.
        // The project's real frame count is not known yet, so only the general range is tested.
        int& frame = arg == "--first" ? options.firstFrame : options.lastFrame;
        if (!ParseCount(text, 1, 100, frame)) {
          error = arg + " " + PrintableHostName(text) + ": a frame number from 1 to 100";
          return false;
        }
      }
    } else if (!arg.empty() && arg[0] == '-') {
      // Tested before the project path, so a project whose name begins with a dash has to be given
      // as "./-name". A lone "-" ends here too.
      error = "unknown option " + PrintableHostName(arg);
      return false;
    } else if (options.projectPath.empty()) {
      options.projectPath = arg;
    } else {
      error = "only one project can be rendered at a time (" + PrintableHostName(arg) + ")";
      return false;
    }
  }
  // Help and version need no project and skip the checks of the whole line. A bad option or value
  // anywhere in it has still been refused by the loop, even after --help.
  if (options.help || options.version) return true;
  const bool exports = !ExportPaths(options).empty();
  // sizeWidth alone stands for --size, because ParseSize accepts no side of 0 and an accepted size
  // has set both.
  if (options.scalePercent != 0 && options.sizeWidth != 0) {
    error = "--scale and --size cannot be combined: both set the size of the exports";
    return false;
  }
  if ((options.scalePercent != 0 || options.sizeWidth != 0) && !exports) {
    error = std::string(options.scalePercent != 0 ? "--scale" : "--size") +
            " sizes the exports (--gif, --video, --sheet), and none is asked for; the frame files keep "
            "the program's size";
    return false;
  }
  // A project alone gives frame files; with --gif alone there are none; with -o and --gif there
  // are both.
  options.frameFiles = framesAsked || !exports;
  // Needs the complete list, so it cannot be done while the arguments are read.
  if (!DistinctTargets(options, error)) return false;
  // Videos are left out here: VideoFormatOf has already matched their extensions in the loop. A
  // .png name for the GIF is refused, while "film.dat" passes as no known format.
  if (!ExportNamesItsFormat("--gif", options.gifPath, "gif", error) ||
      !ExportNamesItsFormat("--sheet", options.sheetPath, "png", error))
    return false;
  if (options.projectPath.empty()) {
    error = "no project file given";
    return false;
  }
  // Compared only when both were given; 0 stands for the natural end on its side. Equal numbers
  // are allowed and choose a single frame.
  if (options.firstFrame != 0 && options.lastFrame != 0 && options.firstFrame > options.lastFrame) {
    error = "--first " + std::to_string(options.firstFrame) + " is after --last " +
            std::to_string(options.lastFrame);
    return false;
  }
  return true;
}
