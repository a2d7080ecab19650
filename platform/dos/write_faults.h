// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test-only hook: saves (files written whole or not at all) fail the way a full disk makes
// them fail, at a chosen stage. QVELOR_FAIL_WRITES sets it for a whole run:
//   bytes:N    the saves' writes succeed for N bytes in all, then come up short (ENOSPC)
//   create:K   the K-th save and every later one cannot create its file (K from 1)
//   commit:K   the K-th completed save and every later one cannot take its final name
//   slow:N     after N bytes, every write of a save first waits 20 ms (a save long enough
//              to be interrupted in the middle)
// Nothing else a program writes (list files, screenshots) is affected. Safe from any thread.
#include <cstddef>
#include <cstdint>
#include <string>

enum class WriteFault { None, AfterBytes, AtCreate, AtCommit, SlowAfterBytes };

void InjectWriteFault(WriteFault fault, int64_t count = 0);
// Reads QVELOR_FAIL_WRITES; an empty or unreadable value injects nothing.
void InjectWriteFaultFromText(const std::string& text);

// For the file layer: how many of count bytes a save's write may still put on disk.
size_t WriteAllowance(size_t count);
bool InjectedCreateFailure();
bool InjectedCommitFailure();
