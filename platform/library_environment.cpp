// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/library_environment.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Prepared once, so that a signal handler reaches it without allocating.
char Folder[4096] = {};

// Only system calls: getdents64 where readdir would allocate. The browser's build imports no
// picture and ends at no signal: it never has such a folder.
#if defined(__EMSCRIPTEN__)
void RemoveEntries(int) {}
#else
void RemoveEntries(int folder) {
  alignas(8) char buffer[4096];
  for (;;) {
    const ssize_t got = getdents64(folder, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (unlinkat(folder, name, 0) != 0) unlinkat(folder, name, AT_REMOVEDIR);
    }
  }
}
#endif

void RemoveAtExit() { RemoveLibraryTemporaries(); }

}  // namespace

bool ConfineLibraryTemporaries(std::string& error) {
  if (Folder[0] != '\0') return true;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = base != nullptr && base[0] != '\0' ? base : "/tmp";
  if (pattern.back() != '/') pattern += '/';
  pattern += "qvelor-XXXXXX";
  if (pattern.size() >= sizeof Folder) {
    error = "the temporary folder's name is too long";
    return false;
  }
  std::memcpy(Folder, pattern.c_str(), pattern.size() + 1);
  if (mkdtemp(Folder) == nullptr) {
    error = std::string("no folder for temporaries can be made in ") + pattern.substr(0, pattern.rfind('/')) +
            " (" + std::strerror(errno) + ")";
    Folder[0] = '\0';
    return false;
  }
  std::atexit(RemoveAtExit);
  setenv("TMPDIR", Folder, 1);
  setenv("MAGICK_TEMPORARY_PATH", Folder, 1);
  return true;
}

void SetLibrarySetting(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

void RemoveLibraryTemporaries() {
  if (Folder[0] == '\0') return;
  // Twice: a library thread may have made a file while the first pass ran.
  for (int pass = 0; pass < 2; ++pass) {
    const int folder = open(Folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    RemoveEntries(folder);
    close(folder);
    if (rmdir(Folder) == 0) return;
  }
}
