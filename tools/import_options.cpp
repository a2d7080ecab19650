// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/import_options.h"

#include <charconv>
#include <cstring>

#include "platform/dos/names.h"
#include "platform/printable_name.h"

namespace {

// Takes one to six decimal digits and nothing else, so a sign, a blank or a trailing letter is
// refused. Six digits reach 999999 at most, which keeps the conversion inside an int. Zero passes:
// ranges are left to SizeProblem.
bool ParseNumber(std::string_view text, int& value) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

// Cuts at the first x or X and wants a whole number on both sides: 320x240 gives 320 and 240,
// while 320x240x2 fails because 240x2 is not all digits, and x240 fails on its empty left side.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!ParseNumber(std::string_view(text).substr(0, x), w) ||
      !ParseNumber(std::string_view(text).substr(x + 1), h))
    return false;
  // Stored only now that both halves have parsed, so a refused text leaves the caller's size as it
  // was.
  width = w;
  height = h;
  return true;
}

// Returns the first rule that is broken, width before height. 322 lies in the range but leaves 2
// when divided by 4, so it gets the second message. ParseImportOptions does not call this, so a
// parsed size still has to be put through it.
std::string SizeProblem(int width, int height) {
  if (width < 4 || width > 640) return "the width must lie within 4 ... 640";
  if (width % 4 != 0) return "the width must be a multiple of 4";
  if (height < 1 || height > 480) return "the height must lie within 1 ... 480, the screen's";
  return "";
}

// Converts first and checks afterwards, so the 8.3 rule is applied to the name as it will be
// written, extension included. With BMP as the default, face becomes FACE.BMP. The output name is
// set only on success.
bool ParseGivenName(const std::string& text, const std::string& defaultExtension, std::string& name) {
  std::string dos = DosFormOfHostName(text);
  // The colon is refused along with both slashes, so neither a folder nor a drive can come in with
  // the name.
  if (dos.empty() || dos.find_first_of("\\/:") != std::string::npos) return false;
  // Any dot counts as an extension already given; whether what surrounds it is acceptable is left
  // to IsValid83.
  if (dos.find('.') == std::string::npos) dos += "." + defaultExtension;
  if (!IsValid83(dos)) return false;
  name = dos;
  return true;
}

// The text is one string literal, so the caller must not free it. The defaults it states are set
// in ImportOptions and the words it lists are tested in ParseImportOptions: a change there has to
// be repeated here.
const char* ImportUsage() {
  return "usage: qvelor-import START_IMAGE END_IMAGE [-o DIR] [--size WxH]\n"
         "                     [--fit crop|pad|face] [--names A,B] [--project NAME.QVX]\n"
         "                     [--points faces|features|auto] [--model FILE] [--force] [--quiet]\n"
         "       qvelor-import [OPTIONS] -- START_IMAGE END_IMAGE\n"
         "\n"
         "Brings two pictures of any common format (JPEG, PNG, WebP, TIFF, the first frame of\n"
         "a GIF, BMP of any depth) into the form Quintavelorn admits: two 24-bit bitmaps of\n"
         "one size, its width a multiple of 4 and at most 640, at most 480 rows. The EXIF\n"
         "orientation is honoured and transparency is put on black. A picture's name is only\n"
         "its name: photo[1] is the file of that name. Pictures whose decoding would take\n"
         "more than 512 MB of memory (a progressive JPEG, interlaced PNG, TIFF, WebP, GIF or\n"
         "bitmap of too many pixels) are refused.\n"
         "\n"
         "  -o DIR          folder for the written files (default: the current folder);\n"
         "                  made when it is not there\n"
         "  --size WxH      size of both pictures (default: 320x240, the size at which both\n"
         "                  sit side by side on the program's screen)\n"
         "  --fit crop      fill the size and cut off what overflows, keeping the most\n"
         "                  interesting part (default)\n"
         "  --fit pad       fit the whole picture in and fill the rest with black\n"
         "  --fit face      crop both pictures so that the eyes lie at the same place in\n"
         "                  both, at the same scale; the default when each picture shows\n"
         "                  a face\n"
         "  --names A,B     the two file names, DOS 8.3 names (.BMP added when there is no\n"
         "                  extension); by default the input names cut to 8 characters and\n"
         "                  upper-cased, the end one numbered when they would be the same\n"
         "  --project NAME  also write a project NAME (8.3, .QVX added when there is no\n"
         "                  extension) into DIR: both pictures, no points, the default\n"
         "                  options; the program's \"Lade Projekt\" (\"Load project\" in\n"
         "                  English) and qvelor-render open it. It names the pictures\n"
         "                  by their full DOS paths on C:, the host root, as the\n"
         "                  program's default drives reach them\n"
         "  --points MODE   with --project: suggest the project's points as qvelor-suggest\n"
         "                  does, MODE faces, features or auto (faces when each picture\n"
         "                  shows one face, else features when they match)\n"
         "  --model FILE    the 68-landmark model for faces (default: the one of Debian's\n"
         "                  libdlib-data, /usr/share/dlib/shape_predictor_68_face_landmarks.dat)\n"
         "  --force         overwrite files that are already there\n"
         "  --quiet         do not name the written files\n"
         "  --help          this text\n"
         "  --version       the version of Quintavelorn this tool belongs to\n"
         "  --              what follows are the two pictures, even a name beginning with -\n"
         "\n"
         "QVELOR_LANG=en gives the program qvelor its English texts and help; this tool's\n"
         "messages are English whatever it says.\n"
         "\n"
         "The written files are named on standard output. Each is written under a temporary\n"
         "name beside its target and renamed when whole. Exit status: 0 success, 1 a picture\n"
         "could not be read, the size cannot be admitted, a file is already there or could\n"
         "not be written (the message says which and why), 2 a usage error.\n";
}

// Walks the arguments once from left to right and stores each value as it is met, so a repeated
// option replaces the earlier one, and options may be partly filled when false is returned. Rules
// that involve several options wait until after the loop, since the options may come in any order.
bool ParseImportOptions(int argc, char** argv, ImportOptions& options, std::string& error) {
  std::vector<std::string> pictures;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Tested before every option, so that after the first -- even --help or a second -- is taken
    // as a picture.
    if (optionsEnded) {
      pictures.push_back(arg);
    } else if (arg == "--") {
      // What follows are pictures, whatever they begin with.
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // The loop goes on, so a faulty option further along is still reported as an error.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--force" || arg == "-f") {
      options.force = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "-o" || arg == "--size" || arg == "--fit" || arg == "--names" || arg == "--project" ||
               arg == "--points" || arg == "--model") {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: in "-o --force" the folder is --force.
      // Moving i on keeps the loop from reading the value again as an option or a picture.
      const std::string text = argv[++i];
      // Used in messages only; the options get the text as it was typed.
      const std::string shown = PrintableHostName(text);
      if (arg == "-o") {
        options.outputDir = text;
        if (text.empty()) {
          error = "-o needs a folder";
          return false;
        }
      } else if (arg == "--size") {
        if (!ParseSize(text, options.width, options.height)) {
          error = "--size " + shown + ": WIDTHxHEIGHT in pixels, such as 320x240";
          return false;
        }
      } else if (arg == "--fit") {
        if (text != "crop" && text != "pad" && text != "face") {
          error = "--fit " + shown + ": crop, pad or face";
          return false;
        }
        // The test above has let just three words through, so the last branch can only mean face.
        options.fit = text == "crop" ? FitMode::Crop : text == "pad" ? FitMode::Pad : FitMode::Face;
        // Tells an explicit --fit crop from the default, which is Crop too.
        options.fitGiven = true;
      } else if (arg == "--points") {
        if (text != "faces" && text != "features" && text != "auto") {
          error = "--points " + shown + ": faces, features or auto";
          return false;
        }
        options.points = text == "faces" ? ImportPoints::Faces
                         : text == "features" ? ImportPoints::Features
                                              : ImportPoints::Automatic;
      } else if (arg == "--model") {
        options.modelPath = text;
      } else if (arg == "--names") {
        // The comma is tested first because || stops there: with no comma, the later comma + 1
        // would wrap round to 0 and read the whole text as the second name.
        const size_t comma = text.find(',');
        if (comma == std::string::npos ||
            !ParseGivenName(text.substr(0, comma), "BMP", options.startName) ||
            !ParseGivenName(text.substr(comma + 1), "BMP", options.endName)) {
          error = "--names " + shown + ": two DOS file names (1 to 8 characters, a dot and 1 to 3 " +
                  "more), separated by a comma";
          return false;
        }
        // Compared in their finished form, so face,FACE.BMP is refused as one name given twice.
        if (options.startName == options.endName) {
          error = "--names " + shown + ": the two pictures need different names";
          return false;
        }
      } else {
        // Of the options let through by the outer test, only --project is left here.
        if (!ParseGivenName(text, "QVX", options.projectName)) {
          error = "--project " + shown + ": a DOS file name (1 to 8 characters, a dot and 1 to 3 " +
                  "more) without a folder; the project is written into DIR";
          return false;
        }
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + PrintableHostName(arg);
      return false;
    } else {
      // A lone - and an empty argument land here too, as the option test wants more than one
      // character.
      pictures.push_back(arg);
    }
  }
  // Help and version need no pictures, so the checks below are skipped and both paths stay empty;
  // the caller has to look at these flags first.
  if (options.help || options.version) return true;
  if (pictures.size() != 2) {
    error = pictures.size() < 2 ? "two pictures are needed, the start image and the end image"
                                : "only two pictures can be imported (" + PrintableHostName(pictures[2]) + ")";
    return false;
  }
  if (options.points != ImportPoints::None && options.projectName.empty()) {
    error = "--points needs --project: the points go into the project";
    return false;
  }
  options.startPath = pictures[0];
  options.endPath = pictures[1];
  // Without --names both picture names are still empty here and cannot equal a project name, so
  // this compares given names only: --names FACE,B with --project FACE.BMP is refused.
  if (!options.projectName.empty() &&
      (options.projectName == options.startName || options.projectName == options.endName)) {
    error = "--project " + PrintableName(options.projectName) + ": the name of a picture";
    return false;
  }
  return true;
}
