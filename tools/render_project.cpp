// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_project.h"

#include <array>
#include <filesystem>

#include "app/app_state.h"
#include "files/image_admission.h"
#include "files/project_file.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/printable_name.h"

namespace {

namespace fs = std::filesystem;

// Loads a project and its two images into the program's global App, and says in a message what
// went wrong. LoadRenderProject first has ReadProjectFile check and read the project, because the
// image names LoadImageOf needs come out of App afterwards. Files are opened by DOS paths, so host
// paths are converted first. The first failure stops the sequence. Images are numbered from 1,
// hence the empty role at index 0.
const char* const ImageRole[3] = {"", "start image", "end image"};

// Cuts at the drive colon as well as at slashes: "C:A.BMP" and "C:\PICS\A.BMP" both give "A.BMP".
// A name ending in a separator gives an empty result, which LoadImageOf tests for.
std::string LastComponent(const std::string& dosName) {
  const size_t cut = dosName.find_last_of("\\/:");
  return cut == std::string::npos ? dosName : dosName.substr(cut + 1);
}

bool ReadProjectFile(const std::string& hostPath, std::string& error) {
  const std::string shown = "project " + PrintableHostName(hostPath);
  std::error_code code;
  if (!fs::is_regular_file(hostPath, code)) {
    error = shown + ": no such file";
    return false;
  }
  const std::string dosPath = DosPathFromHost(fs::absolute(hostPath, code).string());
  if (dosPath.empty()) {
    // The program reaches files through its drives only; the images it names would be looked
    // for through them too.
    error = shown + ": no DOS path leads there (map a drive to a folder above it with QVELOR_DRIVE_<LETTER>)";
    return false;
  }
  uint16_t handle = 0;
  if (!OpenFileReadOnly(handle, dosPath)) {
    error = shown + ": the file cannot be opened";
    return false;
  }
  // The program itself does not look at the signature; a tool can say what it was given.
  std::array<char, 12> signature{};
  // These 12 bytes are consumed: ReadProject gets the handle as this read leaves it, with no seek
  // back. The comparison can hold only while productName is 12 characters long.
  ReadBlock(handle, static_cast<uint16_t>(signature.size()), signature.data());
  const bool hasSignature = FileError == 0 && std::string(signature.data(), signature.size()) == App.productName;
  ProjectRead result = ProjectRead::Truncated;
  if (hasSignature) result = ReadProject(handle);
  // Closed before the results are judged, so each return below leaves no open handle.
  CloseFile(handle);
  if (!hasSignature) {
    error = shown + ": not a project file (it does not begin with \"" +
            App.productName + "\")";
    return false;
  }
  if (result == ProjectRead::NewerVersion) {
    error = shown + ": written by a newer version of the program";
    return false;
  }
  if (result == ProjectRead::Truncated) {
    error = shown + ": the file ends before its last field";
    return false;
  }
  return true;
}

bool LoadImageOf(int n, const std::string& projectHostPath, std::string& error) {
  const std::string stored = App.images[n].fileName;
  if (stored.empty()) {
    error = std::string("the project names no ") + ImageRole[n];
    return false;
  }
  std::string tried = PrintableName(stored);
  ImageRefusal refusal = OpenAndLoadImage(n, stored);
  // Only a file that cannot be opened is looked for elsewhere. One that was opened and refused
  // keeps its own reason.
  if (refusal == ImageRefusal::CannotOpen) {
    // A project travels with its pictures: the same name beside the project file.
    std::error_code code;
    const fs::path folder = fs::absolute(projectHostPath, code).parent_path();
    const std::string folderDos = DosPathFromHost(folder.string());
    const std::string nearby = LastComponent(stored);
    if (!folderDos.empty() && !nearby.empty()) {
      const std::string candidate =
          folderDos + (folderDos.back() == '\\' ? "" : "\\") + nearby;
      const ImageRefusal second = OpenAndLoadImage(n, candidate);
      // The nearby file was found, so its result, good or bad, replaces the first, and the message
      // names the path really tried.
      if (second != ImageRefusal::CannotOpen) {
        refusal = second;
        tried = PrintableHostName((folder / "").string()) + PrintableName(nearby);
      } else {
        error = std::string(ImageRole[n]) + " " + PrintableName(stored) + ": " +
                ImageRefusalText(refusal) + ", and there is no " + PrintableName(nearby) + " in " +
                PrintableHostName(folder.string());
        return false;
      }
    }
  }
  if (refusal != ImageRefusal::None) {
    error = std::string(ImageRole[n]) + " " + tried + ": " + ImageRefusalText(refusal);
    return false;
  }
  return true;
}

}  // namespace

bool LoadRenderProject(const std::string& projectHostPath, std::string& error) {
  if (!ReadProjectFile(projectHostPath, error)) return false;
  return LoadImageOf(1, projectHostPath, error) && LoadImageOf(2, projectHostPath, error);
}
