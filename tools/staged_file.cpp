// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/staged_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos/staged_files.h"
#include "platform/dos/write_faults.h"
#include "platform/printable_name.h"

namespace fs = std::filesystem;

// Writes a file under a temporary name and moves it onto the target once it is whole. Open claims
// a slot among the platform's staged files, the caller writes through the stream or to the
// temporary path, and Commit or Discard gives the slot up. A slot_ of -1 means nothing is pending,
// which keeps the destructor from touching a committed file.
std::string FileFailure(const std::string& path, const std::string& what, int errorNumber) {
  return PrintableHostName(path) + ": " + what + " (" + std::strerror(errorNumber) + ")";
}

StagedFile::~StagedFile() { Discard(); }

bool StagedFile::Open(const std::string& target, std::string& error) {
  Discard();
  target_ = target;
  shown_ = PrintableHostName(target);
  std::error_code code;
  // A link at the name is looked through for what it names (a folder or a device is refused,
  // as the DOS files refuse them), but never written through: the rename replaces the link
  // itself, so a link planted there cannot send the output anywhere else.
  const fs::path path(target_);
  if (fs::is_directory(path, code)) {
    error = shown_ + ": is a folder";
    return false;
  }
  // A device or a pipe would be replaced by a plain file, not written to.
  if (fs::exists(path, code) && !fs::is_regular_file(path, code)) {
    error = shown_ + ": is not a regular file";
    return false;
  }
  stream_ = CreateStagedStream(target_, slot_);
  if (stream_ == nullptr) {
    error = FileFailure(target, "cannot be created", errno);
    return false;
  }
  return true;
}

std::string StagedFile::TemporaryPath() const { return slot_ >= 0 ? StagedTemporaryPath(slot_) : std::string(); }

void StagedFile::CloseStream() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
}

bool StagedFile::Commit(std::string& error) {
  if (stream_ != nullptr) {
    const bool flushed = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    // Saved at once, because fclose may overwrite errno; when both steps fail, the flush is
    // reported.
    const int flushError = errno;
    const bool closed = std::fclose(stream_) == 0;
    const int closeError = errno;
    // The stream is gone even when fclose fails, so the pointer is cleared before Discard could
    // close it again.
    stream_ = nullptr;
    if (!flushed || !closed) {
      error = FileFailure(target_, "cannot be written whole", !flushed ? flushError : closeError);
      Discard();
      return false;
    }
  }
  // The test hook of the file layer: the bytes written count against a disk that fills.
  std::error_code code;
  // Measured by path, since the caller may have closed the stream and written the file by other
  // means. With no slot the path is empty, the query fails and the check is skipped.
  const uintmax_t size = fs::file_size(TemporaryPath(), code);
  if (!code && WriteAllowance(static_cast<size_t>(size)) < size) {
    error = FileFailure(target_, "cannot be written whole", ENOSPC);
    Discard();
    return false;
  }
  const bool placed = slot_ >= 0 ? CommitStaged(slot_) : (errno = EBADF, false);
  const int cause = errno;
  // The slot is spent whether or not the move worked, so a later Discard leaves it alone.
  slot_ = -1;
  if (!placed) {
    error = shown_ + ": cannot be put in place (" + std::strerror(cause) + ")";
    return false;
  }
  return true;
}

void StagedFile::Discard() {
  CloseStream();
  if (slot_ < 0) return;
  AbandonStaged(slot_);
  slot_ = -1;
}
