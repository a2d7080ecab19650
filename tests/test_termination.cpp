// SPDX-License-Identifier: GPL-3.0-or-later
// Termination signals: the program only notes them in the handler and ends at a safe point;
// a tool ends at once and leaves no unfinished file.
#include "platform/termination.h"
#include "platform/termination_test.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "dos_fixture.h"
#include "platform/dos/dos_files.h"

namespace {

namespace fs = std::filesystem;

// Runs body in a child process and gives its wait status.
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

class Termination : public dos_test::DosDriveTest {};

// The handler itself may run inside malloc or the file layer: it must do nothing but note the
// signal. The process goes on until it looks, then ends with its clean-up.
TEST_F(Termination, TheProgramNotesTheSignalAndEndsWhereItLooks) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    const int status = InChild([&] {
      CatchTerminationSignals(TerminationStyle::AtNextPoll);
      uint16_t h = 0;
      if (!CreateFileWhole(h, "HALF.BMP")) _exit(90);
      WriteBlock(h, 3, "abc");
      raise(signalNumber);
      if (TerminationSignal() != signalNumber) _exit(91);
      WriteBlock(h, 3, "def");
      if (FileError != 0) _exit(92);
      EndIfTerminationRequested();
      _exit(93);
    });
    ASSERT_TRUE(WIFEXITED(status)) << signalNumber;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
    EXPECT_TRUE(fs::is_empty(root_)) << "the unfinished file is removed";
  }
}

TEST_F(Termination, AToolEndsAtOnceWithoutItsUnfinishedFile) {
  MakeFile("OLD.BMP", "earlier");
  const int status = InChild([&] {
    CatchTerminationSignals(TerminationStyle::AtOnce);
    uint16_t h = 0;
    if (!CreateFileWhole(h, "OLD.BMP")) _exit(90);
    WriteBlock(h, 3, "abc");
    raise(SIGTERM);
    _exit(93);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(ReadHost("OLD.BMP"), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

// nohup and background jobs ignore some signals on purpose; they stay ignored.
TEST_F(Termination, AnIgnoredSignalStaysIgnored) {
  const int status = InChild([] {
    signal(SIGHUP, SIG_IGN);
    CatchTerminationSignals(TerminationStyle::AtOnce);
    raise(SIGHUP);
    _exit(TerminationSignal() == 0 ? 0 : 94);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
