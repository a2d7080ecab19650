// SPDX-License-Identifier: GPL-3.0-or-later
#include "selector/selector_accept.h"

#include "platform/dos/dos_files.h"
#include "platform/dos/search.h"

namespace {

constexpr uint8_t HiddenSystemDirAttr = 0x16;

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// DOS takes '/' for '\\' in a path, so the name field splits at both: a path typed either way
// reaches the same folder and file.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The normal-file search cannot see hidden or system entries, nor directories; creating the
// test file over one of them would truncate and then erase it.
bool AnyEntryNamed(const std::string& name) {
  ResetSearch();
  DirEntry entry;
  FindEntry(name, HiddenSystemDirAttr, entry);
  bool found = FileError == 0;
  ResetSearch();
  return found;
}

// Saving: a new name is good when a file of that name can be made; the test file is gone again
// at once, so a cancelled save leaves nothing behind.
bool CanCreate(const std::string& name) {
  if (name.empty() || HasWildcard(name) || AnyEntryNamed(name)) return false;
  uint16_t handle = 0;
  if (!CreateFile(handle, name)) return false;
  CloseFile(handle);
  EraseFile(name);
  return true;
}

struct Place {
  uint8_t drive;
  std::string directory;
  bool operator==(const Place&) const = default;
};

Place CurrentPlace() { return {CurrentDrive(), CurrentDirectory()}; }

// A refused name keeps the lists, unless the drive or directory changed on the way: then the
// lists are built again so that they show where the user now is.
void Refuse(SelectorState& s, const Place& before) { s.Rebuild = !(CurrentPlace() == before); }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsDrivePrefix(const std::string& text) {
  if (text.size() < 2 || text[1] != ':') return false;
  char letter = UpperAscii(text[0]);
  return letter >= 'A' && letter <= 'Z';
}

// Changes to the prefix's drive; true when that drive is now current.
bool SelectPrefixDrive(const std::string& text) {
  uint8_t drive = static_cast<uint8_t>(UpperAscii(text[0]) - '@');
  // DOS reports no failure here; a drive that does not exist simply stays unselected.
  return SelectDrive(drive) && CurrentDrive() == drive;
}

void LookUpName(SelectorState& s, const std::string& name, const Place& before) {
  ResetSearch();
  std::string first = FindName(name);
  if (FileError != 0) {
    if (name == "*.*") {
      s.Pattern = name;
    } else if (s.MustExist != 0 || !CanCreate(name)) {
      Refuse(s, before);
    } else {
      s.Result = FullPath(name);
      s.Done = true;
    }
    return;
  }
  FindName(name);
  if (FileError == 0 || name == "*.*") {
    s.Pattern = name;  // a pattern that fits several files lists them
    return;
  }
  s.Result = FullPath(first);
  s.Done = true;
}

}  // namespace

std::string FullPath(const std::string& name) {
  std::string directory = CurrentDirectory();
  std::string path = std::string(1, static_cast<char>('@' + CurrentDrive())) + ":\\" + directory;
  if (!directory.empty()) path += "\\";
  return path + name;
}

void AcceptNameField(SelectorState& s) {
  const Place before = CurrentPlace();
  if (IsDrivePrefix(s.NameText)) {
    if (!SelectPrefixDrive(s.NameText)) {
      Refuse(s, before);
      return;
    }
    s.NameText.erase(0, 2);
  }
  if (s.NameText.empty()) return;
  std::string target = s.NameText;
  if (target.size() > 1 && IsSeparator(target.back())) target.pop_back();
  if (ChangeDirectory(target)) {
    s.Pattern = "*.*";
    return;
  }
  std::string dir = target;
  while (!dir.empty() && !IsSeparator(dir.back())) dir.pop_back();
  std::string parent = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
  if (!parent.empty() && !ChangeDirectory(parent)) {
    Refuse(s, before);
    return;
  }
  LookUpName(s, s.NameText.substr(dir.size()), before);
}

void AcceptFileList(SelectorState& s) {
  if (s.Lists.FileCount == 0) {
    s.Rebuild = false;  // nothing to choose
    return;
  }
  s.Result = FullPath(ReadListRecord(s.Lists.handles[FileListSorted], s.FileSel));
  s.Done = true;
}

void AcceptDirList(SelectorState& s) {
  std::string record = ReadListRecord(s.Lists.handles[DirListSorted], s.DirSel);
  if (s.DirSel >= s.Lists.DriveCount) {
    ChangeDirectory(WithoutTrailingBlanks(record));
    return;
  }
  uint8_t drive = static_cast<uint8_t>(static_cast<unsigned char>(record[0]) - 0x40);
  if (drive == CurrentDrive()) {
    ChangeDirectory("\\");
  } else {
    SelectDrive(drive);
  }
}

void AcceptFocused(SelectorState& s) {
  switch (s.Focus) {
    case NameBox:
      AcceptNameField(s);
      break;
    case FileBox:
      AcceptFileList(s);
      break;
    default:
      AcceptDirList(s);
      break;
  }
}
