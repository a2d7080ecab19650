// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the owner record of the file selector's private folders: the input is the
// record of a left-behind folder, which a later start reads to decide whether to remove it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/dos/private_folders.h"

namespace {

namespace fs = std::filesystem;

// The record as a start reads it: a process id above 0 and three words.
bool ReadsAsARecord(const std::string& text) {
  std::istringstream in(text);
  long pid = 0;
  std::string start, boot, space;
  return static_cast<bool>(in >> pid >> start >> boot >> space) && pid > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path base = fuzz::ScratchFolder() / "base";
  const fs::path folder = base / "QVFUZZ01";
  std::error_code ignored;
  fs::remove_all(base, ignored);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  fuzz::WriteScratchFile(folder / ".qvowner", data, size);
  const uint8_t list[] = {'A', '.', 'B', 'M', 'P', '\n'};
  fuzz::WriteScratchFile(folder / "LIST0001.TMP", list, sizeof list);
  fuzz::WriteScratchFile(base / "KEEP.BMP", list, sizeof list);
  fs::create_symlink(base / "KEEP.BMP", folder / "LINK.BMP", ignored);

  RemoveStalePrivateFolders({base.string()});
  // Nothing outside the folder is touched, whatever the record says, and a record that does
  // not read keeps its folder.
  if (!fs::exists(base / "KEEP.BMP")) __builtin_trap();
  if (!ReadsAsARecord(std::string(reinterpret_cast<const char*>(data), size)) && !fs::exists(folder / ".qvowner"))
    __builtin_trap();
  return 0;
}
