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
// Brackets the creation of any temporary already noted for removal (here, or by a tool's own
// list): the clean-up of a signal waits until no creation is under way, so that no file comes
// into being after it has looked. A thread that begins after the signal waits for the end.
void BeginTemporaryCreation();
void EndTemporaryCreation();
// From a signal handler, with other threads still running: no new temporary is begun, and
// every noted one is removed (those of alsoRemove too, which may be null) once none is being
// created. Only unlinks, on paths prepared beforehand.
void AbandonAllStagedFromSignal(void (*alsoRemove)());
