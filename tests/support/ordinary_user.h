// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a permission test as an ordinary user even when the tests run as root.
#include <gtest/gtest.h>

#include <string>

enum class UserRun {
  Here,         // not root (or already the child): the test does its work in this process
  RanInChild,   // root: the test ran again as "nobody" in a child, whose result is reported
  Impossible,   // root, and no child could be started as another user: note says why
};

// Root may read and enter every folder, so a test of modes such as 711 or 000 would prove
// nothing. Run as root, the current test is started again in a child process through
// setpriv as nobody:nogroup, and its outcome becomes this test's.
UserRun RunAsOrdinaryUser(std::string& note);

// At the top of a test body: returns when the child did the work, skips when none could.
#define QV_RUN_AS_ORDINARY_USER()                                  \
  do {                                                             \
    std::string qvUserNote;                                        \
    const UserRun qvUserRun = RunAsOrdinaryUser(qvUserNote);       \
    if (qvUserRun == UserRun::RanInChild) return;                  \
    if (qvUserRun == UserRun::Impossible) GTEST_SKIP() << qvUserNote; \
  } while (false)
