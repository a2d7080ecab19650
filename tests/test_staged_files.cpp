// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of staged temporaries: many writers at once, a full registry, a forked child.
#include "platform/dos/staged_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int Writers = 64;

class StagedFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Target(int n) const { return (dir_ / ("F" + std::to_string(n) + ".BIN")).string(); }
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

  // Every writer stages its file at the same moment, then does what finish says with it.
  template <typename Finish>
  void StageAtOnce(Finish finish) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < Writers; ++n)
      threads.emplace_back([&, n] {
        ready.fetch_add(1);
        while (ready.load() < Writers) std::this_thread::yield();
        int fd = -1;
        int slot = -1;
        const bool made = CreateStagedTemporary(Target(n), 0644, fd, slot);
        finish(n, made, fd, slot);
      });
    for (std::thread& thread : threads) thread.join();
  }

  fs::path dir_;
};

// Two writers that claimed one slot would leave a temporary the signal never sees.
TEST_F(StagedFiles, ASignalRemovesTheTemporariesOfEveryWriterAtOnce) {
  const pid_t child = fork();
  if (child == 0) {
    std::atomic<int> made{0};
    StageAtOnce([&](int, bool ok, int, int) { made.fetch_add(ok ? 1 : 0); });
    if (made.load() != Writers || Entries() != static_cast<size_t>(Writers)) _exit(2);
    AbandonAllStagedFromSignal();
    _exit(Entries() == 0 ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a temporary was not made, 3: one was left behind";
}

TEST_F(StagedFiles, ManyWritersCommitAtOnceEachFileWhole) {
  StageAtOnce([&](int n, bool made, int fd, int slot) {
    ASSERT_TRUE(made) << n;
    const std::string bytes(10000 + n, static_cast<char>('a' + n % 26));
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    EXPECT_TRUE(CommitStaged(slot)) << n;
  });
  EXPECT_EQ(Entries(), static_cast<size_t>(Writers)) << "no temporary is left";
  for (int n = 0; n < Writers; ++n) {
    std::ifstream in(Target(n), std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, std::string(10000 + n, static_cast<char>('a' + n % 26))) << n;
  }
}

// A file that nobody noted could outlive an interrupted run: when every slot is taken the
// save is refused before anything exists, and a freed slot serves again.
TEST_F(StagedFiles, AFullRegistryRefusesANewTemporary) {
  std::vector<int> slots;
  for (int n = 0; n < MaxStagedFiles; ++n) {
    int fd = -1;
    int slot = -1;
    ASSERT_TRUE(CreateStagedTemporary(Target(n), 0644, fd, slot)) << n;
    close(fd);
    slots.push_back(slot);
  }
  int fd = -1;
  int slot = -1;
  errno = 0;
  EXPECT_FALSE(CreateStagedTemporary(Target(-1), 0644, fd, slot));
  EXPECT_EQ(errno, EMFILE);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(Entries(), static_cast<size_t>(MaxStagedFiles));
  AbandonStaged(slots.back());
  ASSERT_TRUE(CreateStagedTemporary(Target(-1), 0644, fd, slot));
  close(fd);
  slots.back() = slot;
  for (int taken : slots) AbandonStaged(taken);
  EXPECT_EQ(Entries(), 0u);
}

// A forked child that ends by a signal must leave the saves of its parent alone.
TEST_F(StagedFiles, AForkedChildLeavesItsParentsTemporaries) {
  int fd = -1;
  int slot = -1;
  ASSERT_TRUE(CreateStagedTemporary(Target(1), 0644, fd, slot));
  ASSERT_EQ(write(fd, "whole", 5), 5);
  close(fd);
  const pid_t child = fork();
  if (child == 0) {
    AbandonAllStagedFromSignal();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(fs::exists(StagedTemporaryPath(slot)));
  ASSERT_TRUE(CommitStaged(slot));
  std::ifstream in(Target(1));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "whole");
}

}  // namespace
