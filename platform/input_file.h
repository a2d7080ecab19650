// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host file opened once for reading and known by its descriptor to be a regular file, so
// that what was checked is what is read, whatever takes its name meanwhile.
#include <cstdint>
#include <string>

enum class InputFileFault { None, Missing, Folder, NotRegular, Unreadable };

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();
  // Opens path without waiting on a pipe or a device; a file that is not regular is closed
  // again at once. errnoValue tells why an Unreadable file could not be opened.
  InputFileFault Open(const std::string& path, int& errnoValue);
  int Descriptor() const { return descriptor_; }
  uint64_t Size() const { return size_; }
  // A name that reaches this very file, for a library that opens files only by a name; it
  // holds nothing the library could read as options or a format prefix.
  std::string DescriptorName() const;

 private:
  int descriptor_ = -1;
  uint64_t size_ = 0;
};
