// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/staged_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/staged_files.h"
#include "platform/write_faults.h"
#include "tools/printable_name.h"
#include "tools/temporary_files.h"

namespace fs = std::filesystem;

std::string FileFailure(const std::string& path, const std::string& what, int errorNumber) {
  return PrintableHostName(path) + ": " + what + " (" + std::strerror(errorNumber) + ")";
}

StagedFile::~StagedFile() { Discard(); }

bool StagedFile::Open(const std::string& target, std::string& error) {
  Discard();
  target_ = target;
  shown_ = PrintableHostName(target);
  std::error_code code;
  // A link is followed, so that the file it names is replaced and the link kept.
  if (fs::is_symlink(target, code) && fs::exists(target, code)) target_ = fs::canonical(target, code).string();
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
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  // Beside the target, so that the rename stays within one file system; hidden, so that
  // a file manager does not offer it while it grows.
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    std::string hidden(1, '.');  // appended, never prepended: GCC 12 at -O3 misreads a prepend
    hidden += path.filename().string();
    hidden += '.';
    hidden += tag;
    hidden += ".part";
    const fs::path candidate = folder / hidden;
    // Noted before it exists, so that no signal finds it made but unnoted; "x": never take
    // over a file that is already there.
    BeginTemporaryCreation();
    RegisterTemporary(candidate.string());
    stream_ = InjectedCreateFailure() ? (errno = ENOSPC, nullptr) : std::fopen(candidate.c_str(), "wbx");
    const int cause = errno;
    EndTemporaryCreation();
    if (stream_ != nullptr) {
      temporary_ = candidate.string();
      return true;
    }
    ForgetTemporary(candidate.string());
    if (cause != EEXIST) {
      error = FileFailure(target, "cannot be created", cause);
      return false;
    }
  }
  error = FileFailure(target, "cannot be created", EEXIST);
  return false;
}

void StagedFile::CloseStream() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
}

bool StagedFile::Commit(std::string& error) {
  if (stream_ != nullptr) {
    const bool flushed = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(stream_) == 0;
    const int closeError = errno;
    stream_ = nullptr;
    if (!flushed || !closed) {
      error = FileFailure(target_, "cannot be written whole", !flushed ? flushError : closeError);
      Discard();
      return false;
    }
  }
  // The test hook of the file layer: the bytes written count against a disk that fills.
  std::error_code code;
  const uintmax_t size = fs::file_size(temporary_, code);
  if (!code && WriteAllowance(static_cast<size_t>(size)) < size) {
    error = FileFailure(target_, "cannot be written whole", ENOSPC);
    Discard();
    return false;
  }
  if (InjectedCommitFailure()) code = std::make_error_code(std::errc::no_space_on_device);
  if (!code) fs::rename(temporary_, target_, code);
  if (code) {
    error = shown_ + ": cannot be put in place (" + code.message() + ")";
    Discard();
    return false;
  }
  ForgetTemporary(temporary_);
  temporary_.clear();
  return true;
}

void StagedFile::Discard() {
  CloseStream();
  if (temporary_.empty()) return;
  std::error_code code;
  fs::remove(temporary_, code);
  ForgetTemporary(temporary_);
  temporary_.clear();
}
