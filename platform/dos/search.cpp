// SPDX-License-Identifier: GPL-3.0-or-later
// Directory searches: one at a time, continued while the pattern stays the same.
#include "platform/dos/search.h"

#include <string>
#include <vector>

#include "platform/dos/names.h"
#include "platform/dos/paths.h"

namespace {

constexpr uint8_t SelectiveAttrs = AttrHidden | AttrSystem | AttrDirectory;

struct Search {
  bool started = false;
  std::vector<DirEntry> matches;  // taken when the search began, in directory order
  size_t next = 0;
};

// DOS keeps one running search per program (find first, find next), and so does this unit.
std::string LastPattern;
Search Running;

DirEntry ToDirEntry(const FolderEntry& entry, const std::string& name) {
  DirEntry out;
  out.Name = name;
  out.Size = entry.kind == HostKind::File ? entry.size : 0;
  out.Attr = entry.attr;
  out.Date = entry.date;
  out.Time = entry.time;
  return out;
}

// Hidden, system and directory entries come only when the mask asks for them, as on DOS;
// read-only and archive never keep an entry out.
bool MaskAdmits(uint8_t attr, uint8_t mask) { return (attr & SelectiveAttrs & ~mask) == 0; }

void AddDotEntries(const DosTarget& target, const std::string& pattern, uint8_t mask) {
  if (target.folder.hostParts.empty() || !MaskAdmits(AttrDirectory, mask)) return;
  DosLocation parent = target.folder;
  parent.hostParts.pop_back();
  const std::pair<const char*, DosLocation> dots[] = {{".", target.folder}, {"..", parent}};
  for (const auto& [name, location] : dots) {
    if (!WildcardMatch(pattern, name)) continue;
    FolderEntry entry;
    DescribeHostPath(HostPathOf(location), "", entry);
    entry.attr = AttrDirectory;
    Running.matches.push_back(ToDirEntry(entry, name));
  }
}

uint8_t StartSearch(const std::string& pattern, uint8_t mask) {
  Running = Search{};
  Running.started = true;
  DosTarget target;
  uint8_t error = DosError::None;
  if (!ResolveTarget(pattern, target, error)) return error;
  std::vector<FolderEntry> entries;
  const std::string folder = HostPathOf(target.folder);
  if (!ListHostFolder(folder, entries, error)) {
    // A folder that may be entered but not listed: its "." and "..", and a name without
    // wildcards when it is there, so that the way out and a typed name still work.
    if (error != DosError::AccessDenied || !HostSearchable(folder)) return error;
    AddDotEntries(target, target.lastName, mask);
    if (target.found && MaskAdmits(target.entry.attr, mask)) {
      Running.matches.push_back(ToDirEntry(target.entry, target.entry.dosName));
    }
    return 0;
  }
  AddDotEntries(target, target.lastName, mask);
  // A name whose full path would not fit in a DOS path could never be opened.
  const size_t used = DosPathLength(target.folder) + (target.folder.hostParts.empty() ? 0 : 1);
  const size_t roomForName = used < MaxDosPath ? MaxDosPath - used : 0;
  for (const FolderEntry& entry : entries) {
    if (entry.dosName.size() > roomForName) continue;
    if (MaskAdmits(entry.attr, mask) && WildcardMatch(target.lastName, entry.dosName)) {
      Running.matches.push_back(ToDirEntry(entry, entry.dosName));
    }
  }
  return 0;
}

// The next entry of the search for pattern; 18 when there is none left.
uint8_t NextMatch(const std::string& pattern, uint8_t mask, DirEntry& entry) {
  bool resume = Running.started && pattern == LastPattern;
  LastPattern = pattern;
  if (!resume) {
    if (uint8_t error = StartSearch(pattern, mask); error != DosError::None) return error;
  }
  if (Running.next >= Running.matches.size()) return DosError::NoMoreFiles;
  entry = Running.matches[Running.next++];
  return 0;
}

}  // namespace

std::string FindName(const std::string& pattern) {
  DirEntry entry;
  FileError = NextMatch(pattern, 0, entry);
  return FileError == 0 ? entry.Name : std::string();
}

void FindEntry(const std::string& pattern, uint8_t attributeMask, DirEntry& entry) {
  DirEntry found;
  FileError = NextMatch(pattern, attributeMask, found);
  if (FileError == 0) entry = found;
}

void ResetSearch() {
  FileError = DosError::None;
  LastPattern.clear();
  Running = Search{};
}
