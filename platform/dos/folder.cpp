// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>

#include "platform/cp437.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/names.h"
#include "platform/dos/private_folders.h"

namespace {

// A host file can be larger than the signed 32-bit size field holds; one of 3 GB, for instance, is
// shown as 2147483647 instead of wrapping to a negative number.
constexpr int32_t MaxSize = INT32_MAX;
// Past this many names a folder's memory starts afresh; only a folder in constant churn
// gets there.
constexpr size_t MaxRemembered = 100000;

// Per host folder, the DOS name each host name was shown under during this run: an alias
// never changes its meaning while the program runs, however the folder's neighbours change.
std::map<std::string, std::map<std::string, std::string>> Shown;

// Packs the local time into the two DOS words. When localtime_r fails, the entry keeps the date
// and time it came with.
void SetDosTime(time_t when, FolderEntry& entry) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return;
  int year = local.tm_year + 1900;
  // The DOS date holds 1980 ... 2107; outside that the nearest end is shown.
  if (year < 1980) {
    entry.date = (1 << 5) | 1;
    entry.time = 0;
    return;
  }
  if (year > 2107) {
    // 127 is 2107 - 1980, and 29 in the seconds field stands for 58: 31 December 2107, 23:59:58.
    entry.date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    entry.time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  // Seven bits of year, four of month, five of day. tm_mon counts from 0, hence the + 1: 15 March
  // 2024 gives 44, 3 and 15, packed as 586Fh.
  entry.date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  entry.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

}  // namespace

std::string HostJoin(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

uint8_t DosErrorOf(int hostError, bool last) {
  switch (hostError) {
    // Only ENOENT depends on last: a missing file and a missing folder on the way to it are
    // different errors in DOS.
    case ENOENT: return last ? DosError::FileNotFound : DosError::PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::PathNotFound;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    default: return DosError::AccessDenied;
  }
}

bool HostReadOnly(const std::string& hostPath) {
  struct stat info {};
  // A path that cannot be examined is not called read-only, so a name that does not exist yet
  // passes.
  if (stat(hostPath.c_str(), &info) != 0) return false;
  if (access(hostPath.c_str(), W_OK) != 0) return true;
  // access lets root write whatever the mode says, so for root the write bits decide: mode 0444
  // counts as read-only.
  return geteuid() == 0 && (info.st_mode & 0222) == 0;
}

void DescribeHostPath(const std::string& hostPath, const std::string& hostName, FolderEntry& entry) {
  entry.hostName = hostName;
  uint8_t hidden = !hostName.empty() && hostName[0] == '.' ? AttrHidden : 0;
  struct stat info {};
  // stat follows links, so a link is shown as what it points to. On failure size, date and time
  // stay untouched; dosName is the caller's to set in every case.
  if (stat(hostPath.c_str(), &info) != 0) {
    // A dangling link: neither file nor folder, kept out of every normal listing.
    entry.kind = HostKind::Other;
    entry.attr = AttrSystem | hidden;
    return;
  }
  SetDosTime(info.st_mtime, entry);
  if (S_ISDIR(info.st_mode)) {
    // The program's own list folders are no place for the user: hidden, they are not listed.
    if (IsPrivateFolder(hostPath, hostName)) hidden = AttrHidden;
    entry.kind = HostKind::Directory;
    entry.attr = AttrDirectory | hidden;
  } else if (S_ISREG(info.st_mode)) {
    entry.kind = HostKind::File;
    entry.attr = AttrArchive | hidden | (HostReadOnly(hostPath) ? AttrReadOnly : 0);
    entry.size = info.st_size > MaxSize ? MaxSize : static_cast<int32_t>(info.st_size);
  } else {
    entry.kind = HostKind::Other;
    entry.attr = AttrSystem | hidden;
  }
}

bool ListHostFolder(const std::string& hostDir, std::vector<FolderEntry>& entries, uint8_t& error,
                    bool withDetails) {
  entries.clear();
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) {
    error = DosErrorOf(errno, false);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* item = readdir(dir)) {
    std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir gives no fixed order, and AssignDosNames serves names in turn: of README and readme,
  // neither shown before, README sorts first and keeps the plain name while readme gets an alias.
  std::sort(names.begin(), names.end());
  std::map<std::string, std::string>& shown = Shown[hostDir];
  if (shown.size() > MaxRemembered) shown.clear();
  std::vector<std::string> dosNames = AssignDosNames(names, shown);
  // Names that have gone stay in the map, which lets AssignDosNames keep their aliases from other
  // files.
  for (size_t i = 0; i < names.size(); ++i) shown[names[i]] = dosNames[i];
  entries.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    entries[i].hostName = names[i];
    // Without details kind stays Other and attr 0, so such entries serve for names only.
    if (withDetails) DescribeHostPath(HostJoin(hostDir, names[i]), names[i], entries[i]);
    entries[i].dosName = dosNames[i];
  }
  error = DosError::None;
  return true;
}

const FolderEntry* FindByDosName(const std::vector<FolderEntry>& entries, const std::string& typedName) {
  std::string wanted = LookupForm(typedName);
  for (const FolderEntry& entry : entries) {
    if (entry.dosName == wanted) return &entry;
  }
  return nullptr;
}

const FolderEntry* FindByHostName(const std::vector<FolderEntry>& entries, const std::string& hostName) {
  for (const FolderEntry& entry : entries) {
    if (entry.hostName == hostName) return &entry;
  }
  return nullptr;
}

bool HostSearchable(const std::string& hostDir) { return access(hostDir.c_str(), X_OK) == 0; }

void RememberShownName(const std::string& hostDir, const std::string& hostName, const std::string& dosName) {
  std::map<std::string, std::string>& shown = Shown[hostDir];
  if (shown.size() > MaxRemembered) shown.clear();
  shown[hostName] = dosName;
}

bool FindUnlisted(const std::string& hostDir, const std::string& typedName, FolderEntry& entry) {
  const std::string wanted = LookupForm(typedName);
  if (wanted.empty()) return false;
  std::vector<std::string> candidates;
  // find rather than [], so that a mere lookup leaves no empty record for the folder.
  if (auto folder = Shown.find(hostDir); folder != Shown.end()) {
    for (const auto& [hostName, dosName] : folder->second)
      if (dosName == wanted) candidates.push_back(hostName);
  }
  std::string lower = wanted;
  for (char& ch : lower) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  // The upper-case spelling first: in a listing it would win over the others too.
  for (const std::string& spelling : {wanted, WithoutTrailingBlanks(typedName), lower}) {
    const std::string hostName = Utf8FromCp437(spelling);
    // Typing longfilename.txt makes wanted LONGFILE.TXT, but the spelling as typed has the DOS
    // form LONGFILENAME.TXT and is dropped; only a host name that needs no cutting may match here.
    if (DosFormOfHostName(hostName) == wanted) candidates.push_back(hostName);
  }
  for (const std::string& hostName : candidates) {
    struct stat info {};
    // A slash in the name would lead out of this folder. lstat looks at the link itself, so a
    // dangling link still counts as existing, and a remembered name that has since gone is passed
    // over.
    if (hostName.find('/') != std::string::npos || lstat(HostJoin(hostDir, hostName).c_str(), &info) != 0) continue;
    DescribeHostPath(HostJoin(hostDir, hostName), hostName, entry);
    entry.dosName = wanted;
    return true;
  }
  return false;
}
