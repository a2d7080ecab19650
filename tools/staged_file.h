// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written beside its target under a temporary name and renamed into place when whole,
// so that the target is never seen half-written.
#include <cstdio>
#include <string>

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();  // removes the temporary file unless committed

  // Creates the temporary file in the target's folder; false with a message.
  bool Open(const std::string& target, std::string& error);
  FILE* Stream() const { return stream_; }
  std::string TemporaryPath() const;
  const std::string& Target() const { return target_; }
  // The target as messages name it.
  const std::string& Shown() const { return shown_; }
  // Closes the stream when a library wants to open the temporary path itself.
  void CloseStream();
  // Flushes, closes and renames onto the target; false with a message, the temporary removed.
  bool Commit(std::string& error);
  // Removes the temporary file.
  void Discard();

 private:
  std::string target_;
  std::string shown_;
  int slot_ = -1;  // of the platform's staged files, -1 while none is open
  FILE* stream_ = nullptr;
};

// "file: reason" for a failed host operation, with the errno text; the path made printable.
std::string FileFailure(const std::string& path, const std::string& what, int errorNumber);
