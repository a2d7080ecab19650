// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files written whole or not at all: a hidden temporary beside the final name that takes the
// final name only once it is complete and closed. Its path is kept where a signal handler
// can remove it without allocating anything.
#include <cstdint>
#include <string>

// Creates the temporary for finalPath in folder and ties it to the DOS handle the caller
// registers fd under (StageHandle). False with errno set when nothing could be created.
bool CreateStagedTemporary(const std::string& folder, const std::string& finalPath, int& fd, int& slot);
// Binds a slot from CreateStagedTemporary to the DOS handle its descriptor got.
void StageHandle(int slot, uint16_t handle);
// The slot a DOS handle is staged in, or -1 for a handle written in place.
int StagedSlotOf(uint16_t handle);
// Renames the slot's temporary over its final name (the descriptor already closed) and frees
// the slot; false with errno set, and the temporary removed, when it could not.
bool CommitStaged(int slot);
// Removes the slot's temporary and frees the slot.
void AbandonStaged(int slot);
// Removes every temporary still open; what an ending process leaves behind is whole.
void AbandonAllStaged();
// The same from a signal handler: only unlink, on paths prepared beforehand.
void AbandonAllStagedFromSignal();
