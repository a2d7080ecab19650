// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-suggest: control points suggested for a project's pictures, or taken from text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/termination.h"
#include "tools/printable_name.h"
#include "tools/suggest_faces.h"
#include "tools/suggest_features.h"
#include "tools/suggest_marks.h"
#include "tools/suggest_modes.h"
#include "tools/suggest_options.h"
#include "tools/suggest_project.h"
#include "tools/suggest_text.h"
#include "tools/tool_exit.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Tool = "qvelor-suggest";

int Refuse(const std::string& message) { return Refusal(Tool, message); }
int UsageError(const std::string& message) { return UsageFailure(Tool, message); }

struct Work {
  const SuggestOptions& options;
  Picture start, end;
  std::vector<ControlPoint> kept;  // the points that stay, first in the table
  std::vector<ControlPoint> added;
};

int ReadPointsText(const std::string& path, const Work& work, std::vector<ControlPoint>& points) {
  const std::string shown = PrintableHostName(path);
  std::error_code code;
  if (!fs::is_regular_file(path, code)) return Refuse(shown + ": no such file");
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return Refuse(shown + ": cannot be read");
  std::string error;
  if (!ParsePointsText(text, points, error)) return Refuse(shown + ": " + error);
  for (size_t i = 0; i < points.size(); ++i) {
    const ControlPoint& p = points[i];
    if (p.startX >= work.start.width || p.endX >= work.start.width || p.startY >= work.start.height ||
        p.endY >= work.start.height)
      return Refuse(shown + ": point " + std::to_string(i + 1) + " lies outside the " +
                    std::to_string(work.start.width) + " x " + std::to_string(work.start.height) + " pictures");
  }
  return 0;
}

// The one face on each picture, or none when either shows none or more than one.
bool OneFaceEach(const Work& work, FaceLandmarks& a, FaceLandmarks& b) {
  const std::vector<FaceLandmarks> onStart = FindFaces(work.start);
  if (onStart.size() != 1) return false;
  const std::vector<FaceLandmarks> onEnd = FindFaces(work.end);
  if (onEnd.size() != 1) return false;
  a = onStart[0];
  b = onEnd[0];
  return true;
}

int SuggestFaces(const Work& work, Suggestion& out) {
  std::string error;
  if (!LoadLandmarkModel(work.options.modelPath, error)) return Refuse("--faces: " + PrintableHostName(error));
  const std::vector<FaceLandmarks> onStart = FindFaces(work.start);
  const std::vector<FaceLandmarks> onEnd = FindFaces(work.end);
  if (onStart.empty() || onEnd.empty())
    return Refuse(std::string("--faces: no face found on the ") + (onStart.empty() ? "start" : "end") +
                  " picture (--anchored carries a face through points placed by hand)");
  out = FromFaces(onStart[0], onEnd[0], work.start.width, work.start.height);
  return 0;
}

Suggestion Features(const Work& work, const FeatureMatches& matches) {
  std::vector<Vec2> flow;
  if (work.options.flow) flow = OpticalFlow(work.start, work.end);
  return FromMatches(matches, work.options.flow ? &flow : nullptr, work.start.width, work.start.height);
}

std::string NoMatch(const FeatureMatches& matches) {
  return std::to_string(matches.start.size()) + " of " + std::to_string(matches.candidates) +
         " matched details agree, " + std::to_string(FewestMatches) + " are needed";
}

int SuggestFeatures(const Work& work, Suggestion& out) {
  const FeatureMatches matches = MatchFeatures(work.start, work.end);
  if (static_cast<int>(matches.start.size()) < FewestMatches)
    return Refuse("--features: the pictures do not match as two shots of one subject (" + NoMatch(matches) +
                  "); --anchored works from three or more points placed by hand");
  out = Features(work, matches);
  return 0;
}

int SuggestAnchored(const Work& work, Suggestion& out) {
  std::vector<FaceLandmarks> onStart, onEnd;
  std::string ignored;
  // Without the model the grid still fills the picture: a face only adds detail.
  if (LoadLandmarkModel(work.options.modelPath, ignored)) {
    onStart = FindFaces(work.start);
    if (onStart.empty()) onEnd = FindFaces(work.end);
  }
  std::string error;
  if (!FromAnchors(work.kept, onStart.empty() ? nullptr : &onStart[0], onEnd.empty() ? nullptr : &onEnd[0],
                   work.start.width, work.start.height, out, error))
    return Refuse(error);
  return 0;
}

int SuggestAutomatic(const Work& work, Suggestion& out) {
  std::string modelError;
  FaceLandmarks a, b;
  if (LoadLandmarkModel(work.options.modelPath, modelError) && OneFaceEach(work, a, b)) {
    out = FromFaces(a, b, work.start.width, work.start.height);
    return 0;
  }
  const FeatureMatches matches = MatchFeatures(work.start, work.end);
  if (static_cast<int>(matches.start.size()) >= FewestMatches) {
    out = Features(work, matches);
    return 0;
  }
  std::string why = modelError.empty() ? "the pictures do not show one face each" : PrintableHostName(modelError);
  return Refuse(why + ", and they do not match as two shots of one subject (" + NoMatch(matches) +
                "); place three or more points by hand (the eyes and the mouth) and use --anchored");
}

int Suggest(Work& work) {
  const SuggestOptions& options = work.options;
  Suggestion found;
  int status = 0;
  switch (options.mode) {
    case SuggestMode::Faces: status = SuggestFaces(work, found); break;
    case SuggestMode::Features: status = SuggestFeatures(work, found); break;
    case SuggestMode::Anchored: status = SuggestAnchored(work, found); break;
    case SuggestMode::Automatic: status = SuggestAutomatic(work, found); break;
  }
  if (status != 0) return status;
  const size_t room = static_cast<size_t>(options.maxPoints) - work.kept.size();
  work.added = ComposePoints(work.kept, found.found, found.fill, work.start.width, work.start.height, room);
  if (work.added.empty()) return Refuse("no point could be suggested inside the pictures");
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
  if (options.keep || options.mode == SuggestMode::Anchored) work.kept = ProjectPoints();
  if (work.kept.size() >= static_cast<size_t>(options.maxPoints))
    return Refuse("the project holds " + std::to_string(work.kept.size()) + " points already; --max " +
                  std::to_string(options.maxPoints) + " leaves no room for more");
  if (!options.fromTextPath.empty()) {
    if (const int status = ReadPointsText(options.fromTextPath, work, work.added); status != 0) return status;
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
