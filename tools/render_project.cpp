// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_project.h"

#include <array>
#include <filesystem>

#include "app/app_state.h"
#include "files/image_pair.h"
#include "files/project_file.h"
#include "platform/dos_files.h"

namespace {

namespace fs = std::filesystem;

const char* const ImageRole[3] = {"", "start image", "end image"};

std::string LastComponent(const std::string& dosName) {
  const size_t cut = dosName.find_last_of("\\/:");
  return cut == std::string::npos ? dosName : dosName.substr(cut + 1);
}

bool ReadProjectFile(const std::string& hostPath, std::string& error) {
  std::error_code code;
  if (!fs::is_regular_file(hostPath, code)) {
    error = "project " + hostPath + ": no such file";
    return false;
  }
  const std::string dosPath = DosPathFromHost(fs::absolute(hostPath, code).string());
  uint16_t handle = 0;
  if (dosPath.empty() || !OpenFileReadOnly(handle, dosPath)) {
    error = "project " + hostPath + ": the file cannot be opened";
    return false;
  }
  // The program itself does not look at the signature; a tool can say what it was given.
  std::array<char, 12> signature{};
  ReadBlock(handle, static_cast<uint16_t>(signature.size()), signature.data());
  const bool hasSignature = FileError == 0 && std::string(signature.data(), signature.size()) == App.productName;
  ProjectRead result = ProjectRead::Truncated;
  if (hasSignature) result = ReadProject(handle);
  CloseFile(handle);
  if (!hasSignature) {
    error = "project " + hostPath + ": not a project file (it does not begin with \"" +
            App.productName + "\")";
    return false;
  }
  if (result == ProjectRead::NewerVersion) {
    error = "project " + hostPath + ": written by a newer version of the program";
    return false;
  }
  if (result == ProjectRead::Truncated) {
    error = "project " + hostPath + ": the file ends before its last field";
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
  std::string tried = stored;
  ImageRefusal refusal = OpenAndLoadImage(n, stored);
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
      if (second != ImageRefusal::CannotOpen) {
        refusal = second;
        tried = (folder / nearby).string();
      } else {
        error = std::string(ImageRole[n]) + " " + stored + ": " + ImageRefusalText(refusal) +
                ", and there is no " + nearby + " in " + folder.string();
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
