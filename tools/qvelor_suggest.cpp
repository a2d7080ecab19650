// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-suggest: control points suggested for a project's pictures, or taken from text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/printable_name.h"
#include "platform/termination.h"
#include "tools/suggest_marks.h"
#include "tools/suggest_options.h"
#include "tools/suggest_project.h"
#include "tools/suggest_run.h"
#include "tools/suggest_text.h"
#include "tools/tool_exit.h"

namespace {

namespace fs = std::filesystem;

// Builds a project's table of control points and writes it out, the points coming either from a
// text file or from an analysis of the two pictures. Run loads the project into one Work record,
// puts the points to keep into it, and has ReadPointsText or Suggest fill the added ones.
// WriteOutputs then joins both lists and writes the files. Each step returns zero to go on or an
// exit status that ends the run, so a failure while gathering points leaves all outputs unwritten.
constexpr const char* Tool = "qvelor-suggest";

int Refuse(const std::string& message) { return Refusal(Tool, message); }
int UsageError(const std::string& message) { return UsageFailure(Tool, message); }

struct Work {
  // Only a reference: the options must outlive the record, as they do in Run, which declares them
  // first.
  const SuggestOptions& options;
  Picture start, end;
  std::vector<ControlPoint> kept;  // the points that stay, first in the table
  std::vector<ControlPoint> added;
};

int ReadPointsText(const std::string& path, const Work& work, std::vector<ControlPoint>& points) {
  const std::string shown = PrintableHostName(path);
  std::error_code code;
  if (!fs::exists(path, code)) return Refuse(shown + ": no such file");
  // A pipe with no writer would wait for ever, a device give endless bytes.
  if (!fs::is_regular_file(path, code)) return Refuse(shown + ": is not a regular file");
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit and is refused here, while an empty file goes on to
  // the parser.
  if (!in.good() && !in.eof()) return Refuse(shown + ": cannot be read");
  std::string error;
  if (!ParsePointsText(text, points, error)) return Refuse(shown + ": " + error);
  for (size_t i = 0; i < points.size(); ++i) {
    const ControlPoint& p = points[i];
    // Coordinates count from 0, so with a width of 320, 319 passes and 320 is refused. End points
    // are measured against the start picture too, which relies on both pictures having one size.
    if (p.startX >= work.start.width || p.endX >= work.start.width || p.startY >= work.start.height ||
        p.endY >= work.start.height)
      return Refuse(shown + ": point " + std::to_string(i + 1) + " lies outside the " +
                    std::to_string(work.start.width) + " x " + std::to_string(work.start.height) + " pictures");
  }
  return 0;
}

int Suggest(Work& work) {
  const SuggestOptions& options = work.options;
  SuggestRequest request;
  request.mode = options.mode;
  request.modelPath = options.modelPath;
  request.flow = options.flow;
  request.kept = work.kept;
  // Unsigned subtraction: it relies on Run having refused a project whose kept points reach the
  // maximum, so the room is at least 1. With a maximum of 100 and 12 kept, 88 may be added.
  request.room = static_cast<size_t>(options.maxPoints) - work.kept.size();
  std::string error;
  if (!SuggestPoints(work.start, work.end, request, work.added, error)) return Refuse(error);
  return 0;
}

int WriteOutputs(const Work& work) {
  std::vector<ControlPoint> all = work.kept;
  all.insert(all.end(), work.added.begin(), work.added.end());
  const SuggestOptions& options = work.options;
  std::string error;
  auto written = [&](const std::string& path) {
    if (!options.quiet) std::printf("%s\n", PrintableHostName(path).c_str());
  };
  if (!options.marksPath.empty()) {
    if (!WriteMarks(options.marksPath, work.start, work.end, all, error)) return Refuse(error);
    written(options.marksPath);
  }
  if (!options.textPath.empty()) {
    if (!WriteWholeText(options.textPath, PointsText(all), error)) return Refuse(error);
    written(options.textPath);
  }
  // Without an output path the project just read is itself overwritten. It comes last, so that a
  // marks or text file that fails returns before the project is touched.
  const std::string target = options.outputPath.empty() ? options.projectPath : options.outputPath;
  if (!WriteSuggestedProject(target, all, error)) return Refuse(error);
  written(target);
  return 0;
}

int Run(int argc, char** argv) {
  // An interrupted run leaves the files it finished and nothing of the one it was writing.
  CatchTerminationSignals(TerminationStyle::AtOnce);
  SuggestOptions options;
  std::string error;
  if (!ParseSuggestOptions(argc, argv, options, error)) return UsageError(error);
  if (options.help) {
    std::fputs(SuggestUsage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s (Quintavelorn) %s\n", Tool, QV_VERSION);
    return 0;
  }
  Work work{options, {}, {}, {}, {}};
  if (!LoadSuggestProject(options.projectPath, work.start, work.end, error)) return Refuse(error);
  // ProjectPoints takes no path and reads what the load above left behind, so it cannot move
  // before it. Anchored mode keeps the points even without the keep option.
  if (options.keep || options.mode == SuggestMode::Anchored) work.kept = ProjectPoints();
  if (work.kept.size() >= static_cast<size_t>(options.maxPoints))
    return Refuse("the project holds " + std::to_string(work.kept.size()) + " points already; --max " +
                  std::to_string(options.maxPoints) + " leaves no room for more");
  if (!options.fromTextPath.empty()) {
    if (const int status = ReadPointsText(options.fromTextPath, work, work.added); status != 0) return status;
    // Too many points from text are refused as a whole, not cut: with a maximum of 12, 10 kept and
    // 5 read, the message says that 2 fit.
    if (work.kept.size() + work.added.size() > static_cast<size_t>(options.maxPoints))
      return Refuse(PrintableHostName(options.fromTextPath) + ": " + std::to_string(work.added.size()) +
                    " points, " + std::to_string(options.maxPoints - static_cast<int>(work.kept.size())) +
                    " fit (--max and the points kept)");
  } else if (const int status = Suggest(work); status != 0) {
    return status;
  }
  return WriteOutputs(work);
}

}  // namespace

int main(int argc, char** argv) { return CloseStandardOutput(Tool, Run(argc, argv)); }
