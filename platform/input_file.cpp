// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Opens a regular file for reading and owns its descriptor, which DescriptorName turns into a path
// and the destructor closes.
InputFile::~InputFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

InputFileFault InputFile::Open(const std::string& path, int& errnoValue) {
  errnoValue = 0;
  // O_NONBLOCK: a FIFO without a writer would hold open() for ever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    errnoValue = errno;
    return errno == ENOENT || errno == ENOTDIR ? InputFileFault::Missing : InputFileFault::Unreadable;
  }
  struct stat info {};
  // The open descriptor is asked, so a path replaced meanwhile cannot change the answer.
  if (fstat(fd, &info) != 0) {
    errnoValue = errno;
    close(fd);
    return InputFileFault::Unreadable;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return S_ISDIR(info.st_mode) ? InputFileFault::Folder : InputFileFault::NotRegular;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    errnoValue = errno;
    close(fd);
    return InputFileFault::Unreadable;
  }
  // The earlier file is let go only here, so a failed Open leaves descriptor and size as they
  // were.
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = fd;
  size_ = static_cast<uint64_t>(info.st_size);
  return InputFileFault::None;
}

// Good only while the descriptor stays open; descriptor 5 gives /proc/self/fd/5.
std::string InputFile::DescriptorName() const { return "/proc/self/fd/" + std::to_string(descriptor_); }
