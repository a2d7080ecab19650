// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/private_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>
#ifdef __EMSCRIPTEN__
#include <chrono>
#endif

namespace {

std::string HostJoin(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Hidden, so that it never shows among the list files.
constexpr const char* RecordName = ".qvowner";

struct Owner {
  long pid = 0;
  std::string startTime;  // in clock ticks after boot, as /proc gives it
  std::string bootId;
  std::string pidNamespace;
};

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

#ifndef __EMSCRIPTEN__
std::string Link(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}
#endif

// Field 22 of /proc/PID/stat; empty when the process is not there or cannot be read. The
// command name (field 2) may hold blanks and parentheses, so counting starts after its end.
std::string StartTimeOf(long pid) {
  const std::string stat = FirstLine("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22 && fields >> field; ++n)
    if (n == 22) return field;
  return {};
}

#ifdef __EMSCRIPTEN__
// wasm has no /proc of its own, and every run has the same process id: the record names the
// run by the moment it started, which keeps the folder out of the listings. Its namespace is
// no native one, so a native start never takes a running wasm program's folder for stale.
Owner ThisProcess() {
  static const std::string started =
      std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  Owner me;
  me.pid = getpid();
  me.startTime = started;
  me.bootId = FirstLine("/proc/sys/kernel/random/boot_id");  // under node, the host's
  if (me.bootId.empty()) me.bootId = "wasm";
  me.pidNamespace = "wasm";
  return me;
}
#else
Owner ThisProcess() {
  Owner me;
  me.pid = getpid();
  me.startTime = StartTimeOf(me.pid);
  me.bootId = FirstLine("/proc/sys/kernel/random/boot_id");
  me.pidNamespace = Link("/proc/self/ns/pid");
  return me;
}
#endif

bool ReadRecord(const std::string& folder, Owner& owner) {
  std::ifstream in(HostJoin(folder, RecordName));
  return static_cast<bool>(in >> owner.pid >> owner.startTime >> owner.bootId >> owner.pidNamespace) &&
         owner.pid > 0;
}

bool OwnerIsGone(const Owner& owner) {
#ifdef __EMSCRIPTEN__
  // Whether another run still goes on cannot be told without process ids: its folder stays.
  if (owner.pidNamespace == "wasm") return false;
#endif
  const Owner me = ThisProcess();
  if (me.bootId.empty() || me.pidNamespace.empty()) return false;
  if (owner.bootId != me.bootId) return true;  // no process of another boot still runs
  // Another namespace's process ids say nothing here.
  if (owner.pidNamespace != me.pidNamespace) return false;
  if (owner.pid == me.pid) return owner.startTime != me.startTime;
  if (kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH) return true;
  const std::string start = StartTimeOf(owner.pid);
  return !start.empty() && start != owner.startTime;  // the number belongs to another process now
}

// Our own folder, a directory and not a link, closed to everyone else.
bool OwnedPrivateDirectory(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// Removes the folder when it holds files only (list files and the record); else leaves it.
void RemoveFilesAndFolder(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  bool onlyFiles = true;
  while (dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) onlyFiles = false;
    names.push_back(name);
  }
  closedir(dir);
  if (!onlyFiles) return;
  // The record goes last: a removal cut short leaves a folder that is still recognised.
  for (const std::string& name : names)
    if (name != RecordName) unlink(HostJoin(path, name).c_str());
  unlink(HostJoin(path, RecordName).c_str());
  rmdir(path.c_str());
}

}  // namespace

bool IsPrivateFolderName(const std::string& hostName) {
  if (hostName.size() != 8 || hostName.compare(0, 2, "QV") != 0) return false;
  for (size_t i = 2; i < hostName.size(); ++i) {
    const char c = hostName[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool MarkPrivateFolder(const std::string& hostPath) {
  const Owner me = ThisProcess();
  if (me.startTime.empty() || me.bootId.empty() || me.pidNamespace.empty()) return false;
  std::ofstream out(HostJoin(hostPath, RecordName), std::ios::trunc);
  out << me.pid << ' ' << me.startTime << ' ' << me.bootId << ' ' << me.pidNamespace << '\n';
  out.close();
  return static_cast<bool>(out);
}

bool IsPrivateFolder(const std::string& hostPath, const std::string& hostName) {
  if (!IsPrivateFolderName(hostName)) return false;
  struct stat info {};
  return lstat(HostJoin(hostPath, RecordName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RemoveStalePrivateFolders(const std::vector<std::string>& bases) {
  for (const std::string& base : bases) {
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) continue;
    std::vector<std::string> candidates;
    while (dirent* item = readdir(dir))
      if (IsPrivateFolderName(item->d_name)) candidates.push_back(HostJoin(base, item->d_name));
    closedir(dir);
    for (const std::string& path : candidates) {
      Owner owner;
      if (OwnedPrivateDirectory(path) && ReadRecord(path, owner) && OwnerIsGone(owner)) RemoveFilesAndFolder(path);
    }
  }
}
