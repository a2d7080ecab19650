// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ordinary_user.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// Restarts the running test as the user nobody when the process is root: it finds its own
// executable, runs it through setpriv with a filter naming just the current test, and judges the
// outcome from the child's gtest output. The variable named here is set for that child, so a child
// that is still root gives up instead of starting another one.
constexpr const char* ChildMark = "QV_TEST_AS_ORDINARY_USER";

std::string OwnExecutable() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

UserRun RunAsOrdinaryUser(std::string& note) {
  const bool child = std::getenv(ChildMark) != nullptr;
  if (geteuid() != 0) return UserRun::Here;
  if (child) {
    note = "the child still runs as root";
    return UserRun::Impossible;
  }
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = OwnExecutable();
  if (info == nullptr || self.empty()) {
    note = "the test binary cannot be found";
    return UserRun::Impossible;
  }
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  const RunResult r = RunCommand({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", self, filter},
                                 {{ChildMark, "1"}}, "/tmp");
  // Without this line the test did not start in the child, which makes the run impossible rather
  // than a failed test, so it is looked for before the exit code.
  if (!Contains(r.out, "[ RUN      ]")) {
    note = "cannot run the test as nobody (exit " + std::to_string(r.exitCode) + "): " + r.err;
    return UserRun::Impossible;
  }
  if (Contains(r.out, "[  SKIPPED ]")) {
    note = "skipped as nobody:\n" + r.out;
    return UserRun::Impossible;
  }
  EXPECT_EQ(0, r.exitCode) << "as nobody:\n" << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "[       OK ]")) << r.out;
  return UserRun::RanInChild;
}
