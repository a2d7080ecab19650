// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' log of presents: one line per event, the file whole or not at all.
#include "platform/host/present_log_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Checks that the log of presents writes its events in order, stays silent without a path and
// reports a failed write. The log is state shared by the whole process: PresentLogStart sets its
// path, the note calls add events and PresentLogWrite puts them in the file. Each test therefore
// gets its own folder and switches the log off at the end.
class PresentLog : public testing::Test {
 protected:
  void SetUp() override {
    // The object's address keeps fixtures that exist at the same time in one process apart.
    folder_ = fs::temp_directory_path() / ("qv-present-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // An empty path turns recording off, so no later test inherits a path into the removed folder.
    PresentLogStart("");
    fs::remove_all(folder_);
  }
  // A file that can't be opened reads as empty text.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_;
};

TEST_F(PresentLog, WritesEveryEventInOrderWithItsTime) {
  const fs::path path = folder_ / "log";
  PresentLogStart(path.string());
  PresentLogNoteAt(LogEvent::ButtonDown, 5);
  PresentLogNoteAt(LogEvent::PollPresent, 16000000, 15000000);
  PresentLogNoteAt(LogEvent::RetracePresent, 18446744073709551615ull);
  ASSERT_TRUE(PresentLogWrite());
  // The last column is the time minus the optional third argument, 16000000 - 15000000 = 1000000,
  // or 0 without one. The largest 64-bit value shows that times are kept and printed unsigned.
  EXPECT_EQ(Read(path), "B 5 0\nP 16000000 1000000\nR 18446744073709551615 0\n");
  EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
  // Whatever the temporary was called, only the log is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(PresentLog, UnsetRecordsAndWritesNothing) {
  PresentLogStart("");
  PresentLogNote(LogEvent::RetracePresent);
  // Having nothing to write counts as success.
  EXPECT_TRUE(PresentLogWrite());
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(PresentLog, AFileThatCannotBeWrittenIsAFailureAndLeavesNothing) {
  // The parent folder doesn't exist, and the check below also requires that writing doesn't create
  // it.
  const fs::path path = folder_ / "no such folder" / "log";
  PresentLogStart(path.string());
  PresentLogNote(LogEvent::KeyDown);
  EXPECT_FALSE(PresentLogWrite());
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
