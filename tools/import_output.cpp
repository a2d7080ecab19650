// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/import_output.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/project_file.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/dos_folder.h"
#include "platform/dos_names.h"
#include "platform/dos_paths.h"
#include "tools/staged_file.h"
#include "tools/temporary_files.h"

namespace fs = std::filesystem;

namespace {

std::string DosErrorReason(uint8_t code) {
  switch (code) {
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    default: return "DOS error " + std::to_string(code) + "; is the disk full?";
  }
}

// A temporary DOS name in the folder that no entry has yet.
bool FreeTemporary(const std::string& dosFolder, OutputFile& temporary) {
  std::random_device random;
  for (int attempt = 0; attempt < 32; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "~QVI%04X.$$$", static_cast<unsigned>(random()) & 0xFFFF);
    uint8_t error = 0;
    if (!LocateOutput(dosFolder, name, temporary, error)) return false;
    if (!temporary.exists) return true;
  }
  return false;
}

}  // namespace

bool LocateOutput(const std::string& dosFolder, const std::string& dosName, OutputFile& out, uint8_t& dosError) {
  out = OutputFile{};
  out.dosPath = dosFolder + "\\" + dosName;
  DosTarget target;
  if (!ResolveTarget(out.dosPath, target, dosError)) return false;
  const std::string folder = HostPathOf(target.folder);
  out.exists = target.found;
  out.isFolder = target.found && target.entry.kind != HostKind::File;
  // An entry the DOS name already matches (foo.bmp for FOO.BMP) is the one the program would
  // open, so it is the one replaced.
  out.hostPath = HostJoin(folder, target.found ? target.entry.hostName : Utf8FromCp437(CreationForm(dosName)));
  return true;
}

bool WritePictureBmp(const OutputFile& out, int width, int height, const std::vector<uint8_t>& rgb,
                     std::string& reason) {
  const std::string dosFolder = out.dosPath.substr(0, out.dosPath.find_last_of('\\'));
  OutputFile temporary;
  if (!FreeTemporary(dosFolder, temporary)) {
    reason = "no temporary file can be made beside it";
    return false;
  }
  BmpFile record;
  record.Width = static_cast<uint16_t>(width);
  record.Height = static_cast<uint16_t>(height);
  record.BitCount = 24;
  // Registered first: a signal between creating and registering would leave it behind.
  RegisterTemporary(temporary.hostPath);
  if (!BmpCreate(record, temporary.dosPath)) {
    ForgetTemporary(temporary.hostPath);
    reason = FileError != 0 ? DosErrorReason(FileError) : "its header could not be written; is the disk full?";
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  bool whole = true;
  for (int r = 1; r <= height && whole; ++r) {
    const uint8_t* from = rgb.data() + static_cast<size_t>(r - 1) * width * 3;
    for (int x = 0; x < width; ++x) {  // the file keeps blue, green, red
      row[3 * x] = from[3 * x + 2];
      row[3 * x + 1] = from[3 * x + 1];
      row[3 * x + 2] = from[3 * x];
    }
    whole = BmpWriteRow(record, r, row.data());
  }
  const uint8_t writeError = FileError;
  BmpClose(record);
  whole = whole && FileError == 0;
  std::error_code code;
  if (whole) fs::rename(temporary.hostPath, out.hostPath, code);
  if (!whole || code) {
    EraseFile(temporary.dosPath);
    ForgetTemporary(temporary.hostPath);
    reason = !whole ? "cannot be written whole (" + DosErrorReason(writeError != 0 ? writeError : FileError) + ")"
                    : "cannot be put in place (" + code.message() + ")";
    return false;
  }
  ForgetTemporary(temporary.hostPath);
  return true;
}

bool ReachableBitmap(const std::string& dosPath, int width, int height) {
  BmpFile record;
  if (!BmpOpenReadOnly(record, dosPath)) return false;
  const bool same = record.Width == width && record.Height == height && record.BitCount == 24;
  BmpClose(record);
  return same;
}

bool WriteImportProject(const OutputFile& out, const std::string& startDosPath, const std::string& endDosPath,
                        std::string& reason) {
  auto fresh = std::make_unique<AppState>();  // the defaults of a new project
  AppState& project = *fresh;
  project.images[1].fileName = startDosPath;
  project.images[2].fileName = endDosPath;
  project.pointCount = 0;
  const std::vector<uint8_t> bytes = EncodeProject(project);
  StagedFile file;
  if (!file.Open(out.hostPath, reason)) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    reason = FileFailure(out.hostPath, "cannot be written whole", errno);
    return false;
  }
  return file.Commit(reason);
}
