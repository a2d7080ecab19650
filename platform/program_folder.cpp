// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// A valid 8.3 name, so the folder shows under its own name on the DOS side.
const char* const UserFolderName = "qvelor";

// An empty folder counts as the root: "" and "a" give "/a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() != '/' ? folder + "/" + name : folder + name;
}

// Follows links, so a link to a file passes and a dangling one fails.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Making entries in a folder takes search permission as well as write permission, hence both
// flags.
bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// readlink neither ends the text with a zero nor reports a cut, so a result that fills the buffer
// is treated as unreadable and gives an empty string.
std::string LinkTarget(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  return length <= 0 || static_cast<size_t>(length) >= sizeof buffer ? std::string()
                                                                        : std::string(buffer, static_cast<size_t>(length));
}

void LinkOne(const std::string& source, const std::string& link) {
  struct stat info {};
  // lstat looks at the name itself; with stat, a link whose target has gone would seem to be
  // missing and never be replaced.
  if (lstat(link.c_str(), &info) != 0) {
    if (errno == ENOENT) symlink(source.c_str(), link.c_str());
    return;
  }
  // Only a link can be ours; a file of the user's under the same name stays theirs.
  if (!S_ISLNK(info.st_mode) || LinkTarget(link) == source) return;
  // symlink refuses a name that exists, so the old link has to go first.
  if (unlink(link.c_str()) == 0) symlink(source.c_str(), link.c_str());
}

// Resolves links and dots; empty when the path does not exist or cannot be resolved.
std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

bool MirrorProgramFolder(const std::string& programFolder, const std::string& userFolder,
                         const std::string& programName) {
  // An existing name is accepted here because later runs find the folder already made; the next
  // test rejects it if it is not a folder.
  if (mkdir(userFolder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  if (!IsWritableFolder(userFolder)) return false;
  DIR* dir = opendir(programFolder.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const std::string source = Join(programFolder, name);
    // Subfolders are passed over, so only the top level is mirrored.
    if (name == "." || name == ".." || name == programName || !IsRegularFile(source)) continue;
    LinkOne(source, Join(userFolder, name));
  }
  closedir(dir);
  return true;
}

std::string ProgramFolderForUser(const std::string& realProgramFile, const std::string& home,
                                 bool programFolderWritable) {
  const size_t slash = realProgramFile.rfind('/');
  if (slash == std::string::npos) return {};
  // For "/opt/q/prog" this gives "/opt/q"; for "/prog" the cut would leave nothing, so the root is
  // named outright.
  const std::string programFolder = slash == 0 ? std::string("/") : realProgramFile.substr(0, slash);
  // A relative home is refused, since its meaning would change with the current folder.
  if (programFolderWritable || home.empty() || home[0] != '/') return programFolder;
  const std::string homeFolder = Canonical(home);
  if (homeFolder.empty()) return programFolder;
  const std::string userFolder = Join(homeFolder, UserFolderName);
  // A copy run from the user's folder is at home already.
  if (Canonical(userFolder) == Canonical(programFolder)) return programFolder;
  // When mirroring fails, the program still gets its real folder, if only for reading.
  if (!MirrorProgramFolder(programFolder, userFolder, realProgramFile.substr(slash + 1))) return programFolder;
  return userFolder;
}
