// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-import: two pictures of any common format as a pair the program admits.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/bmp_file.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/printable_name.h"
#include "platform/settings.h"
#include "platform/termination.h"
#include "tools/import_face_fit.h"
#include "tools/import_names.h"
#include "tools/import_options.h"
#include "tools/import_output.h"
#include "tools/picture_loader.h"
#include "tools/suggest_faces.h"
#include "tools/suggest_run.h"
#include "tools/tool_exit.h"

namespace {

namespace fs = std::filesystem;

int Refuse(const std::string& message) { return Refusal("qvelor-import", message); }
int UsageError(const std::string& message) { return UsageFailure("qvelor-import", message); }

struct Planned {
  std::string role;  // for messages
  std::string dosName;
  OutputFile file;
  std::string shown;  // the path as the user gave the folder
};

// Finds where each file goes; refuses what is there already, unless --force.
int PlanOutputs(const ImportOptions& options, const std::string& dosFolder, std::vector<Planned>& plan) {
  // Files in the current folder are named as they are, as ls would show them.
  const std::string shownFolder = options.outputDir == "."        ? ""
                                  : options.outputDir.back() == '/' ? options.outputDir
                                                                    : options.outputDir + "/";
  for (Planned& p : plan) {
    uint8_t dosError = 0;
    if (!LocateOutput(dosFolder, p.dosName, p.file, dosError))
      return Refuse("output folder " + PrintableHostName(options.outputDir) + ": cannot be reached (DOS error " +
                    std::to_string(dosError) + ")");
    p.shown = PrintableHostName(shownFolder + fs::path(p.file.hostPath).filename().string());
    if (p.file.isFolder) return Refuse(p.shown + ": is a folder");
    if (p.file.exists && !options.force) return Refuse(p.shown + ": is already there (--force overwrites it)");
  }
  return 0;
}

int LoadPicture(const std::string& path, int width, int height, FitMode fit, std::vector<uint8_t>& rgb) {
  std::string reason;
  if (!LoadFittedPicture(path, width, height, fit, rgb, reason))
    return Refuse(PrintableHostName(path) + ": " + PrintableHostName(reason));
  return 0;
}

std::string ModelPath(const ImportOptions& options) {
  return options.modelPath.empty() ? DefaultLandmarkModel : options.modelPath;
}

// The face fit cuts from a picture read at four times the size (at most 2048 pixels a side),
// so that a face far smaller than the photo still keeps its detail.
void WorkSize(const ImportOptions& options, int& width, int& height) {
  const double scale = std::min(4.0, 2048.0 / std::max(options.width, options.height));
  width = static_cast<int>(options.width * scale);
  height = static_cast<int>(options.height * scale);
}

// The pictures fitted by their faces: 0 with both done, -1 when they cannot be (the caller
// fits them otherwise), or the exit status after a refusal of --fit face.
int LoadByFaces(const ImportOptions& options, std::array<std::vector<uint8_t>, 2>& pixels) {
  const bool asked = options.fit == FitMode::Face;
  std::string error;
  // Asked for, a missing model is the news before any picture is read; by default the model is
  // loaded only for two pictures that show a face.
  if (asked && !LoadLandmarkModel(ModelPath(options), error)) return Refuse("--fit face: " + PrintableHostName(error));
  const std::array<const std::string*, 2> paths = {&options.startPath, &options.endPath};
  std::array<Picture, 2> work;
  for (int n = 0; n < 2; ++n) {
    WorkSize(options, work[n].width, work[n].height);
    if (const int status = LoadPicture(*paths[n], work[n].width, work[n].height, FitMode::Pad, work[n].rgb); status != 0)
      return status;
    if (!asked && !ShowsAFace(work[n])) return -1;
  }
  if (!asked && !LoadLandmarkModel(ModelPath(options), error)) return -1;
  std::array<std::vector<FaceLandmarks>, 2> faces;
  for (int n = 0; n < 2; ++n) {
    faces[n] = FindFaces(work[n]);
    if (faces[n].empty()) return asked ? Refuse(PrintableHostName(*paths[n]) + ": --fit face finds no face on it") : -1;
  }
  for (int n = 0; n < 2; ++n) pixels[n] = FitFace(work[n], faces[n][0], options.width, options.height);
  return 0;
}

int LoadPair(const ImportOptions& options, std::array<std::vector<uint8_t>, 2>& pixels) {
  // Without --fit, two portraits are fitted by their faces: the attention crop cut brows or
  // whole faces off at 320 x 240.
  if (options.fit == FitMode::Face || !options.fitGiven) {
    const int status = LoadByFaces(options, pixels);
    if (status >= 0) return status;
  }
  const FitMode fit = options.fit == FitMode::Face ? FitMode::Crop : options.fit;
  if (const int status = LoadPicture(options.startPath, options.width, options.height, fit, pixels[0]); status != 0)
    return status;
  return LoadPicture(options.endPath, options.width, options.height, fit, pixels[1]);
}

int SuggestImportPoints(const ImportOptions& options, const std::array<std::vector<uint8_t>, 2>& pixels,
                        std::vector<ControlPoint>& points) {
  if (options.points == ImportPoints::None) return 0;
  const Picture start{options.width, options.height, pixels[0]}, end{options.width, options.height, pixels[1]};
  SuggestRequest request;
  request.mode = options.points == ImportPoints::Faces      ? SuggestMode::Faces
                 : options.points == ImportPoints::Features ? SuggestMode::Features
                                                            : SuggestMode::Automatic;
  request.modelPath = ModelPath(options);
  std::string error;
  if (!SuggestPoints(start, end, request, points, error)) return Refuse("--points: " + error + "; nothing written");
  return 0;
}

// -o names the folder the user wants the pair in: one that is not there yet is made.
int MakeOutputFolder(const std::string& dir) {
  std::error_code code;
  if (fs::is_directory(dir, code)) return 0;
  if (fs::exists(fs::symlink_status(dir, code)))
    return Refuse("output folder " + PrintableHostName(dir) + ": is not a folder");
  if (!fs::create_directories(dir, code) && !fs::is_directory(dir))
    return Refuse("output folder " + PrintableHostName(dir) + ": cannot be made (" +
                  PrintableHostName(code.message()) + ")");
  return 0;
}

int Import(const ImportOptions& options) {
  if (const std::string problem = SizeProblem(options.width, options.height); !problem.empty())
    return Refuse("--size " + std::to_string(options.width) + "x" + std::to_string(options.height) + ": " +
                  problem + " for the program to admit the pictures");
  std::array<std::string, 2> names = {options.startName, options.endName};
  if (names[0].empty())
    names = ImportNames(fs::path(options.startPath).filename().string(), fs::path(options.endPath).filename().string());
  std::vector<Planned> plan = {{"start image", names[0], {}, ""}, {"end image", names[1], {}, ""}};
  if (!options.projectName.empty()) {
    if (options.projectName == names[0] || options.projectName == names[1])
      return UsageError("--project " + PrintableName(options.projectName) + ": the name of a picture");
    plan.push_back({"project", options.projectName, {}, ""});
  }
  std::error_code code;
  std::string error;
  if (!StartPictureLoader("qvelor-import", error)) return Refuse(error);
  // The inputs first: a missing picture is the news, not the outputs a run before left there.
  // Both are read before anything is written: a picture that fails leaves the folder as it was.
  // The points are suggested then too, so that a failed suggestion leaves nothing behind.
  std::array<std::vector<uint8_t>, 2> pixels;
  if (const int status = LoadPair(options, pixels); status != 0) return status;
  std::vector<ControlPoint> points;
  if (const int status = SuggestImportPoints(options, pixels, points); status != 0) return status;
  if (const int status = MakeOutputFolder(options.outputDir); status != 0) return status;
  // A project's names must reach the pictures under the program's default drives (C: the
  // host root), whatever drives this shell happens to map.
  HostSettings settings = Settings();
  settings.driveFolders = {};
  OverrideSettings(settings);
  DosFilesInit();
  BmpInit();
  const std::string dosFolder = DosPathFromHost(fs::absolute(options.outputDir, code).lexically_normal().string());
  if (dosFolder.size() < 2 || dosFolder[1] != ':')
    return Refuse("output folder " + PrintableHostName(options.outputDir) + ": no DOS path leads there");
  const std::string folderNoSlash = dosFolder.back() == '\\' ? dosFolder.substr(0, dosFolder.size() - 1) : dosFolder;

  if (const int status = PlanOutputs(options, folderNoSlash, plan); status != 0) return status;
  // The program's project field holds 255 characters; a longer name would be cut short.
  if (!options.projectName.empty() && std::max(plan[0].file.dosPath.size(), plan[1].file.dosPath.size()) > 255)
    return Refuse("output folder " + PrintableHostName(options.outputDir) +
                  ": its DOS path is too long for a project to name the pictures");

  for (int n = 0; n < 2; ++n) {
    std::string reason;
    if (!WritePictureBmp(plan[n].file, options.width, options.height, pixels[n], reason))
      return Refuse(plan[n].shown + ": " + reason);
    if (!options.quiet) std::printf("%s\n", plan[n].shown.c_str());
  }
  if (!options.projectName.empty()) {
    for (int n = 0; n < 2; ++n) {
      if (!ReachableBitmap(plan[n].file.dosPath, options.width, options.height))
        return Refuse(plan[n].shown + ": the program would not reach it by its DOS name " +
                      PrintableName(plan[n].file.dosPath) + "; no project written");
    }
    std::string reason;
    if (!WriteImportProject(plan[2].file, plan[0].file.dosPath, plan[1].file.dosPath, points, reason))
      return Refuse(reason);
    if (!options.quiet) std::printf("%s\n", plan[2].shown.c_str());
    // What to type into the program's file selector, which knows only DOS paths.
    if (!options.quiet) std::printf("Lade Projekt: %s\n", PrintableName(plan[2].file.dosPath).c_str());
  }
  return 0;
}

int Run(int argc, char** argv) {
  // An interrupted import leaves the files it finished and nothing of the one it was writing.
  CatchTerminationSignals(TerminationStyle::AtOnce);
  ImportOptions options;
  std::string error;
  if (!ParseImportOptions(argc, argv, options, error)) return UsageError(error);
  if (options.help) {
    std::fputs(ImportUsage(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs("qvelor-import (Quintavelorn) " QV_VERSION "\n", stdout);
    return 0;
  }
  return Import(options);
}

}  // namespace

int main(int argc, char** argv) { return CloseStandardOutput("qvelor-import", Run(argc, argv)); }
