// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/staged_files.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/dos_handles.h"
#include "platform/write_faults.h"

namespace {

// One slot per DOS handle is enough: every staged file holds a handle while it is open.
struct Slot {
  // Set only once path names a file that may exist, cleared only once it cannot; a signal
  // handler may read path whenever armed is set.
  std::atomic<int> armed{0};
  bool taken = false;
  pid_t owner = 0;  // a forked child must not remove its parent's saves
  uint16_t handle = 0;
  char path[PATH_MAX] = {};
  std::string finalPath;
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the flags");

std::array<Slot, MaxOpenFiles> Slots;
std::atomic<int> Creating{0};
std::atomic<int> Ending{0};

void UnlinkArmed(void (*alsoRemove)()) {
  for (Slot& slot : Slots)
    if (slot.armed.load() != 0) unlink(slot.path);
  if (alsoRemove != nullptr) alsoRemove();
}
unsigned Counter = 0;

int FreeSlot() {
  for (size_t i = 0; i < Slots.size(); ++i)
    if (!Slots[i].taken) return static_cast<int>(i);
  return -1;
}

// ".qv" and the process id keep the names of two programs saving into one folder apart; the
// leading dot keeps the temporary out of the DOS listings.
std::string TemporaryName() {
  return ".qv" + std::to_string(getpid()) + "-" + std::to_string(++Counter) + ".tmp";
}

void Release(Slot& slot) {
  slot.armed.store(0);
  slot.taken = false;
  slot.finalPath.clear();
}

}  // namespace

bool CreateStagedTemporary(const std::string& folder, const std::string& finalPath, int& fd, int& slotIndex) {
  slotIndex = FreeSlot();
  if (slotIndex < 0) {
    errno = EMFILE;
    return false;
  }
  if (InjectedCreateFailure()) {
    errno = ENOSPC;
    return false;
  }
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + TemporaryName();
    if (path.size() >= sizeof slot.path) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    // Armed before the file exists: a signal in between unlinks a name nobody holds.
    BeginTemporaryCreation();
    slot.armed.store(1);
    fd = open(slot.path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    const int opened = errno;
    EndTemporaryCreation();
    errno = opened;
    if (fd >= 0) {
      slot.taken = true;
      slot.owner = getpid();
      slot.finalPath = finalPath;
      return true;
    }
    const int cause = errno;
    slot.armed.store(0);
    errno = cause;
    if (cause != EEXIST) return false;
  }
  return false;
}

void StageHandle(int slot, uint16_t handle) { Slots[static_cast<size_t>(slot)].handle = handle; }

int StagedSlotOf(uint16_t handle) {
  for (size_t i = 0; i < Slots.size(); ++i)
    if (Slots[i].taken && Slots[i].handle == handle) return static_cast<int>(i);
  return -1;
}

bool CommitStaged(int slotIndex) {
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  const bool failed = InjectedCommitFailure();
  if (failed || rename(slot.path, slot.finalPath.c_str()) != 0) {
    const int cause = failed ? ENOSPC : errno;
    unlink(slot.path);
    Release(slot);
    errno = cause;
    return false;
  }
  Release(slot);
  return true;
}

void AbandonStaged(int slotIndex) {
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  unlink(slot.path);
  Release(slot);
}

void AbandonAllStaged() {
  for (size_t i = 0; i < Slots.size(); ++i) {
    if (!Slots[i].taken || Slots[i].owner != getpid()) continue;
    if (const int fd = HostDescriptor(Slots[i].handle); fd >= 0) {
      ReleaseHandle(Slots[i].handle);
      close(fd);
    }
    AbandonStaged(static_cast<int>(i));
  }
}

void BeginTemporaryCreation() {
  Creating.fetch_add(1);
  if (Ending.load() == 0) return;
  Creating.fetch_sub(1);
  for (;;) pause();  // the handler's thread is ending the process
}

void EndTemporaryCreation() { Creating.fetch_sub(1); }

void AbandonAllStagedFromSignal(void (*alsoRemove)()) {
  Ending.store(1);
  UnlinkArmed(alsoRemove);
  // A thread inside open() makes its file even while the process ends; wait for it (1 s at most).
  const timespec pause{0, 1000000};
  for (int waited = 0; Creating.load() > 0 && waited < 1000; ++waited) nanosleep(&pause, nullptr);
  UnlinkArmed(alsoRemove);
}
