// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files written whole or not at all: a hidden temporary beside the final name that takes the
// final name only once it is complete and closed. Its path is kept where a signal handler
// can remove it without allocating anything. Safe from any number of threads at once.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dos/handles.h"

// Every DOS handle, one file for each thread the renderer may write with, and the exports of
// a run (GIF, video, sheet, a PNG frame, an imported picture or project) beside them. When all
// are in use a new temporary is refused: an unnoted one could outlive an interrupted run.
constexpr int MaxWritingThreads = 256;
constexpr int MaxStagedExports = 8;
constexpr int MaxStagedFiles = MaxOpenFiles + MaxWritingThreads + MaxStagedExports;

// Creates the temporary for finalPath in the same folder, noted for removal before it exists,
// with permissions mode (the creation mask applied). False with errno set when nothing was
// created: EMFILE when every slot is in use. slot names the temporary from then on.
bool CreateStagedTemporary(const std::string& finalPath, unsigned mode, int& fd, int& slot);
// For a folder that takes no new file but holds one that may be written over: fd is a file in
// memory, and committing the slot writes its bytes over finalPath, but only once the disk has
// reserved room for all of them; a refusal leaves the file as it was. False with errno set.
bool StageInPlace(const std::string& finalPath, int& fd, int& slot);
// The same for a tool's file, as a stream open for writing; the new file's permissions are
// those fopen gives. nullptr with errno set when nothing was created.
FILE* CreateStagedStream(const std::string& finalPath, int& slot);
// Where the slot's temporary is, for a library that opens the file by its name.
std::string StagedTemporaryPath(int slot);
// Binds a slot from CreateStagedTemporary to the DOS handle its descriptor got.
void StageHandle(int slot, uint16_t handle);
// The slot a DOS handle is staged in, or -1 for a handle written in place.
int StagedSlotOf(uint16_t handle);
// Renames the slot's temporary over its final name (the descriptor already closed), or writes
// a slot of StageInPlace over its file, and frees the slot; false with errno set, and the
// temporary removed, when it could not.
bool CommitStaged(int slot);
// Each commit syncs its file before the rename and its folder after it. Between these two, the
// commits of a run (the frames of one save) leave that to EndStagedRun, which syncs the file
// systems they went to once; false with errno set when a sync failed. Runs do not nest.
void BeginStagedRun();
bool EndStagedRun();
// Removes the slot's temporary and frees the slot.
void AbandonStaged(int slot);
// Closes the DOS handles still staged and removes their temporaries; what an ending program
// leaves behind is whole. Temporaries of other threads are theirs to finish.
void AbandonAllStaged();
// From a signal handler, with other threads still running: no new temporary is begun, and
// every one this process noted is removed once none is being created. Only unlinks, on
// paths prepared beforehand.
void AbandonAllStagedFromSignal();
