// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_error.h"
#include "platform/dos/names.h"
#include "platform/settings.h"

namespace {

constexpr int DriveCount = 26;
constexpr int DriveC = 3;

struct DriveTable {
  std::array<std::string, DriveCount> folders;  // canonical host folder, empty when unmapped
  std::array<std::vector<std::string>, DriveCount> current;
  int currentDrive = DriveC;
};

// The drive letters and each drive's current folder, one table per process as DOS has it.
DriveTable Drives;
bool Ready = false;

// Units and tests may reach the files before the platform start-up ran.
void Ensure() {
  if (!Ready) DosPathsInit();
}

bool IsHostDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::vector<std::string> SplitHost(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  return parts;
}

// An absolute host path with links resolved as far as the path exists.
std::string CanonicalHostPath(const std::string& hostPath) {
  std::string absolute = hostPath;
  if (absolute.empty() || absolute[0] != '/') {
    char buffer[PATH_MAX];
    absolute = HostJoin(getcwd(buffer, sizeof buffer) ? buffer : "/", hostPath);
  }
  if (std::string whole = Canonical(absolute); !whole.empty()) return whole;
  std::vector<std::string> parts = SplitHost(absolute);
  if (parts.empty()) return "/";
  std::string last = parts.back();
  parts.pop_back();
  std::string parent = "/";
  for (const std::string& part : parts) parent = HostJoin(parent, part);
  std::string canonicalParent = Canonical(parent);
  return HostJoin(canonicalParent.empty() ? parent : canonicalParent, last);
}

struct ParsedPath {
  int drive = 0;
  std::vector<std::string> components;  // relative to the start below
  std::vector<std::string> start;       // host parts the path starts from
};

bool ParseDosPath(const std::string& dosPath, ParsedPath& parsed, uint8_t& error) {
  std::string rest = dosPath;
  parsed.drive = Drives.currentDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    char letter = static_cast<char>(DosUpperChar(static_cast<unsigned char>(rest[0])));
    if (letter >= 'A' && letter <= 'Z') {
      parsed.drive = letter - 'A' + 1;
      rest = rest.substr(2);
    }
  }
  if (!DriveMapped(parsed.drive)) {
    error = DosError::InvalidDrive;
    return false;
  }
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (absolute) rest = rest.substr(1);
  parsed.start = absolute ? std::vector<std::string>() : DriveCurrentParts(parsed.drive);
  parsed.components.clear();
  size_t begin = 0;
  while (true) {
    size_t end = rest.find_first_of("\\/", begin);
    parsed.components.push_back(rest.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return true;
}

// The entry a typed name leads to in a host folder. A folder that may be entered but not
// listed (mode 711) is asked for the name directly, so the paths below it stay reachable.
// False with the DOS error when the folder can be neither listed nor entered.
bool LookUpEntry(const std::string& folder, const std::string& typedName, FolderEntry& entry, bool& found,
                 uint8_t& error) {
  std::vector<FolderEntry> entries;
  found = false;
  if (ListHostFolder(folder, entries, error, false)) {
    if (const FolderEntry* match = FindByDosName(entries, typedName)) {
      entry = *match;
      found = true;
    }
    return true;
  }
  if (error != DosError::AccessDenied || !HostSearchable(folder)) return false;
  error = DosError::None;
  found = FindUnlisted(folder, typedName, entry);
  return true;
}

// Walks one folder component down from location; ".." at a drive's root stays there.
bool StepInto(DosLocation& location, const std::string& component, uint8_t& error) {
  if (component == ".") return true;
  if (component == "..") {
    if (!location.hostParts.empty()) location.hostParts.pop_back();
    return true;
  }
  std::string folder = HostPathOf(location);
  FolderEntry match;
  bool found = false;
  if (!LookUpEntry(folder, component, match, found, error)) return false;
  if (!found || !IsHostDirectory(HostJoin(folder, match.hostName))) {
    error = DosError::PathNotFound;
    return false;
  }
  location.hostParts.push_back(match.hostName);
  return true;
}

}  // namespace

void DosPathsInit() {
  Ready = true;
  const HostSettings& settings = Settings();
  for (int i = 0; i < DriveCount; ++i) {
    const std::string& given = settings.driveFolders[i];
    std::string folder = given.empty() && i + 1 == DriveC ? std::string(1, '/') : given;
    std::string canonical = folder.empty() ? std::string() : Canonical(folder);
    Drives.folders[i] = IsHostDirectory(canonical) ? canonical : std::string();
    Drives.current[i].clear();
  }
  Drives.currentDrive = DriveC;
  char buffer[PATH_MAX];
  DosLocation here;
  if (getcwd(buffer, sizeof buffer) && LocateHostPath(buffer, here)) {
    // A working directory deeper than a DOS path reaches: its deepest folder that fits.
    while (!here.hostParts.empty() && DosPathLength(here) > MaxDosPath) here.hostParts.pop_back();
    Drives.currentDrive = here.drive;
    Drives.current[here.drive - 1] = here.hostParts;
    return;
  }
  // The working directory lies outside every drive: start at the root of the first drive.
  for (int drive = DriveC; drive <= DriveCount; ++drive) {
    if (DriveMapped(drive)) {
      Drives.currentDrive = drive;
      return;
    }
  }
}

bool DriveMapped(int drive) {
  Ensure();
  return drive >= 1 && drive <= DriveCount && !Drives.folders[drive - 1].empty(); }

const std::string& DriveHostFolder(int drive) {
  Ensure();
  static const std::string none;
  return drive >= 1 && drive <= DriveCount ? Drives.folders[drive - 1] : none;
}

int CurrentDriveNumber() {
  Ensure();
  return Drives.currentDrive;
}

void SetCurrentDriveNumber(int drive) {
  Ensure();
  if (DriveMapped(drive)) Drives.currentDrive = drive;
}

std::string HostPathOf(const DosLocation& location) {
  std::string path = DriveHostFolder(location.drive);
  for (const std::string& part : location.hostParts) path = HostJoin(path, part);
  return path;
}

std::vector<std::string> DriveCurrentParts(int drive) {
  Ensure();
  if (!DriveMapped(drive)) return {};
  std::vector<std::string>& parts = Drives.current[drive - 1];
  std::string path = Drives.folders[drive - 1];
  for (size_t i = 0; i < parts.size(); ++i) {
    path = HostJoin(path, parts[i]);
    if (!IsHostDirectory(path)) {
      parts.resize(i);
      break;
    }
  }
  return parts;
}

void SetDriveCurrentParts(int drive, const std::vector<std::string>& parts) {
  Ensure();
  if (DriveMapped(drive)) Drives.current[drive - 1] = parts;
}

bool ResolveDirectory(const std::string& dosPath, DosLocation& location, uint8_t& error) {
  Ensure();
  if (dosPath.empty()) {
    error = DosError::PathNotFound;
    return false;
  }
  ParsedPath parsed;
  if (!ParseDosPath(dosPath, parsed, error)) return false;
  location = DosLocation{parsed.drive, parsed.start};
  for (size_t i = 0; i < parsed.components.size(); ++i) {
    std::string component = WithoutTrailingBlanks(parsed.components[i]);
    if (component.empty()) {
      // Only a closing backslash may leave a component empty ("C:\FOO\", "C:\").
      if (i + 1 == parsed.components.size()) break;
      error = DosError::PathNotFound;
      return false;
    }
    if (!StepInto(location, component, error)) return false;
  }
  // DOS refuses to enter a folder it may not read; here that is one whose entries cannot be
  // reached (mode 000), which would show no list at all, not even "..".
  if (!HostSearchable(HostPathOf(location))) {
    error = DosError::AccessDenied;
    return false;
  }
  if (DosPathLength(location) > MaxDosPath) {
    error = DosError::PathNotFound;
    return false;
  }
  error = DosError::None;
  return true;
}

bool ResolveTarget(const std::string& dosPath, DosTarget& target, uint8_t& error) {
  Ensure();
  ParsedPath parsed;
  if (!ParseDosPath(dosPath, parsed, error)) return false;
  target = DosTarget{};
  target.folder = DosLocation{parsed.drive, parsed.start};
  for (size_t i = 0; i + 1 < parsed.components.size(); ++i) {
    std::string component = WithoutTrailingBlanks(parsed.components[i]);
    if (component.empty()) {
      error = DosError::PathNotFound;
      return false;
    }
    if (!StepInto(target.folder, component, error)) return false;
  }
  if (DosPathLength(target.folder) > MaxDosPath) {
    error = DosError::PathNotFound;
    return false;
  }
  target.lastName = parsed.components.back();
  std::string last = WithoutTrailingBlanks(target.lastName);
  target.dotName = last == "." || last == "..";
  std::string folder = HostPathOf(target.folder);
  if (target.dotName || last.empty()) {
    std::vector<FolderEntry> entries;
    if (!ListHostFolder(folder, entries, error, false) && (error != DosError::AccessDenied || !HostSearchable(folder))) return false;
    error = DosError::None;
    return true;
  }
  FolderEntry match;
  if (!LookUpEntry(folder, last, match, target.found, error)) return false;
  if (target.found && DosPathLength(target.folder, match.dosName.size()) > MaxDosPath) {
    error = DosError::PathNotFound;
    return false;
  }
  if (target.found) {
    DescribeHostPath(HostJoin(folder, match.hostName), match.hostName, target.entry);
    target.entry.dosName = match.dosName;
  }
  error = DosError::None;
  return true;
}

bool LocateHostPath(const std::string& hostPath, DosLocation& location) {
  Ensure();
  std::string path = CanonicalHostPath(hostPath);
  int best = 0;
  size_t bestLength = 0;
  for (int drive = 1; drive <= DriveCount; ++drive) {
    const std::string& folder = Drives.folders[drive - 1];
    if (folder.empty()) continue;
    bool inside = folder == "/" || path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
    if (inside && (best == 0 || folder.size() > bestLength)) {
      best = drive;
      bestLength = folder.size();
    }
  }
  if (best == 0) return false;
  location.drive = best;
  location.hostParts = SplitHost(bestLength <= 1 ? path : path.substr(bestLength));
  return true;
}

std::string DosNamesOf(const DosLocation& location) {
  std::string result;
  DosLocation walked{location.drive, {}};
  for (const std::string& part : location.hostParts) {
    std::vector<FolderEntry> entries;
    uint8_t error = DosError::None;
    std::string name;
    const std::string folder = HostPathOf(walked);
    if (ListHostFolder(folder, entries, error, false)) {
      if (const FolderEntry* entry = FindByHostName(entries, part)) name = entry->dosName;
    }
    if (name.empty()) {
      // A folder that cannot be listed: the name's own form, remembered so that the path
      // handed out leads back here (the file selector returns to the caller's folder by it).
      std::string form = DosFormOfHostName(part);
      name = IsValid83(form) ? form : MakeAlias(part);
      RememberShownName(folder, part, name);
    }
    if (!result.empty()) result += '\\';
    result += name;
    walked.hostParts.push_back(part);
  }
  return result;
}

size_t DosPathLength(const DosLocation& folder, size_t nameLength) {
  const size_t folderLength = 3 + DosNamesOf(folder).size();  // "D:\" and the folders
  if (nameLength == 0) return folderLength;
  return folderLength + (folder.hostParts.empty() ? 0 : 1) + nameLength;
}
