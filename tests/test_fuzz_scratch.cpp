// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz targets' scratch folder: parallel workers must never share the file a target
// writes its input into, or a saved crash input would not replay as it crashed.
#include "fuzz/scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A second process, as a libFuzzer worker is, writes "F.BMP" into its own folder and names it;
// its folder is gone once it has exited.
TEST(FuzzScratchFolder, EachProcessHasItsOwnAndRemovesItAtExit) {
  const fs::path mine = fuzz::ScratchFolder();
  const uint8_t here[] = {'p', 'a', 'r', 'e', 'n', 't'};
  ASSERT_TRUE(fuzz::WriteScratchFile(mine / "F.BMP", here, sizeof here));

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    const std::string theirs = fuzz::ScratchFolder().string();
    const uint8_t there[] = {'c', 'h', 'i', 'l', 'd'};
    const bool written = fuzz::WriteScratchFile(fuzz::ScratchFolder() / "F.BMP", there, sizeof there);
    const bool sent = write(pipeFds[1], theirs.data(), theirs.size()) == static_cast<ssize_t>(theirs.size());
    close(pipeFds[1]);
    std::exit(written && sent ? 0 : 1);  // through the exit handlers, as libFuzzer ends
  }
  close(pipeFds[1]);
  std::string theirs;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_NE(fs::path(theirs), mine);
  EXPECT_FALSE(fs::exists(theirs)) << "left behind: " << theirs;
  EXPECT_EQ(ReadWhole(mine / "F.BMP"), "parent");
}

TEST(FuzzScratchFolder, AnEmptyInputMakesAnEmptyFile) {
  const fs::path file = fuzz::ScratchFolder() / "EMPTY";
  ASSERT_TRUE(fuzz::WriteScratchFile(file, nullptr, 0));
  EXPECT_EQ(fs::file_size(file), 0u);
}

}  // namespace
