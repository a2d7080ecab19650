// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/moved_files.h"

#include <cstdint>

#include "platform/dos/paths.h"

namespace {

bool NamesAFile(const std::string& dosPath) {
  DosTarget target;
  uint8_t error = 0;
  return ResolveTarget(dosPath, target, error) && target.found && !target.dotName &&
         target.entry.kind != HostKind::Directory;
}

// Everything up to the last backslash or the drive's colon: "D:\A\P.QVX" gives "D:\A\".
std::string FolderPart(const std::string& dosPath) {
  const size_t cut = dosPath.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : dosPath.substr(0, cut + 1);
}

}  // namespace

std::string NameBesideProject(const std::string& storedName, const std::string& projectName) {
  // Only where the stored name fails: a project that works today reads what it always read.
  if (storedName.empty() || projectName.empty() || NamesAFile(storedName)) return storedName;
  const size_t cut = storedName.find_last_of("\\/:");
  const std::string ownName = cut == std::string::npos ? storedName : storedName.substr(cut + 1);
  const std::string folder = FolderPart(projectName);
  if (ownName.empty() || folder.empty()) return storedName;
  const std::string beside = folder + ownName;
  return NamesAFile(beside) ? beside : storedName;
}
