// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/import_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/project_file.h"
#include "platform/cp437.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/folder.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"
#include "tools/staged_file.h"

namespace fs = std::filesystem;

namespace {

// Codes 3, 4 and 5 are the standard DOS error numbers; any other keeps its number in the message.
std::string DosErrorReason(uint8_t code) {
  switch (code) {
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    default: return "DOS error " + std::to_string(code) + "; is the disk full?";
  }
}

}  // namespace

// A file that is not there yet is a success with exists false; only a failed ResolveTarget gives
// false, and then out holds nothing but dosPath.
bool LocateOutput(const std::string& dosFolder, const std::string& dosName, OutputFile& out, uint8_t& dosError) {
  out = OutputFile{};
  out.dosPath = dosFolder + "\\" + dosName;
  DosTarget target;
  if (!ResolveTarget(out.dosPath, target, dosError)) return false;
  const std::string folder = HostPathOf(target.folder);
  out.exists = target.found;
  // Anything that is not a plain file counts as a folder here.
  out.isFolder = target.found && target.entry.kind != HostKind::File;
  // An entry the DOS name already matches (foo.bmp for FOO.BMP) is the one the program would
  // open, so it is the one replaced.
  out.hostPath = HostJoin(folder, target.found ? target.entry.hostName : Utf8FromCp437(CreationForm(dosName)));
  return true;
}

// Creates the file, writes the rows in order, then finishes it, or closes it after a failed row.
// rgb is read without a length check, so it must hold width * height * 3 bytes, and both sizes
// must fit 16 bits.
bool WritePictureBmp(const OutputFile& out, int width, int height, const std::vector<uint8_t>& rgb,
                     std::string& reason) {
  BmpFile record;
  record.Width = static_cast<uint16_t>(width);
  record.Height = static_cast<uint16_t>(height);
  record.BitCount = 24;
  // The picture takes its name only once complete (BmpFinish): a failed or interrupted import
  // leaves the file of that name as it was.
  if (!BmpCreate(record, out.dosPath)) {
    reason = FileError > 1 ? DosErrorReason(FileError) : "its header could not be written; is the disk full?";
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  bool whole = true;
  for (int r = 1; r <= height && whole; ++r) {
    // Rows count from 1 for BmpWriteRow but from 0 in rgb: at width 320, row 2 starts at byte 960.
    const uint8_t* from = rgb.data() + static_cast<size_t>(r - 1) * width * 3;
    for (int x = 0; x < width; ++x) {  // the file keeps blue, green, red
      row[3 * x] = from[3 * x + 2];
      row[3 * x + 1] = from[3 * x + 1];
      row[3 * x + 2] = from[3 * x];
    }
    whole = BmpWriteRow(record, r, row.data());
  }
  if (!whole) {
    // Kept before BmpClose, so that the message tells of the failed row whatever closing does to
    // FileError.
    const uint8_t writeError = FileError;
    BmpClose(record);
    reason = "cannot be written whole (" + DosErrorReason(writeError) + ")";
    return false;
  }
  if (!BmpFinish(record)) {
    reason = "cannot be written whole (" + DosErrorReason(FileError) + ")";
    return false;
  }
  return true;
}

// Goes by the DOS path, not the host path, so the lookup itself is tested as well. Size and depth
// are compared, the pixels are not.
bool ReachableBitmap(const std::string& dosPath, int width, int height) {
  BmpFile record;
  if (!BmpOpenReadOnly(record, dosPath)) return false;
  const bool same = record.Width == width && record.Height == height && record.BitCount == 24;
  BmpClose(record);
  return same;
}

bool WriteImportProject(const OutputFile& out, const std::string& startDosPath, const std::string& endDosPath,
                        const std::vector<ControlPoint>& points, std::string& reason) {
  auto fresh = std::make_unique<AppState>();  // the defaults of a new project
  AppState& project = *fresh;
  project.images[1].fileName = startDosPath;
  project.images[2].fileName = endDosPath;
  // Points beyond MaxPoints are dropped without a message, and the copy below relies on this
  // smaller count to stay inside the array.
  project.pointCount = static_cast<uint16_t>(std::min<size_t>(points.size(), MaxPoints));
  // The project's points start at index 1, so points[0] goes to project.points[1].
  std::copy(points.begin(), points.begin() + project.pointCount, project.points.begin() + 1);
  const std::vector<uint8_t> bytes = EncodeProject(project);
  StagedFile file;
  if (!file.Open(out.hostPath, reason)) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    reason = FileFailure(out.hostPath, "cannot be written whole", errno);
    return false;
  }
  // Reached only when every byte was accepted; a failure in Commit is passed on with its reason.
  return file.Commit(reason);
}
