// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/staged_files.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/dos/write_faults.h"

namespace {

enum SlotState : int {
  Free,
  Claimed,  // one thread prepares the slot; nothing of it exists on disk
  Armed,    // path names a file that may exist; a signal handler may remove it at any moment
};

struct Slot {
  std::atomic<int> state{Free};
  std::atomic<pid_t> owner{0};  // a forked child must not remove its parent's saves
  std::atomic<int> handle{-1};  // the DOS handle it is bound to, -1 for none
  std::string finalPath;  // used only by the thread that holds the slot
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads the slots");

std::array<Slot, MaxStagedFiles> Slots;
// Each slot's temporary, written only while the slot is Claimed, so that the handler never reads
// a path being made. Apart from the slots and all zero, so that the megabyte costs no process a
// page until a path is written.
char Paths[MaxStagedFiles][PATH_MAX];

char* PathOf(const Slot& slot) { return Paths[&slot - Slots.data()]; }
std::atomic<int> Creating{0};
std::atomic<int> Ending{0};
std::atomic<unsigned> Serial{0};

// Lock-free, so that any number of threads may stage at once without losing a slot.
int ClaimSlot() {
  for (size_t i = 0; i < Slots.size(); ++i) {
    int expected = Free;
    if (Slots[i].state.compare_exchange_strong(expected, Claimed)) return static_cast<int>(i);
  }
  return -1;
}

void Release(Slot& slot) {
  slot.handle.store(-1);
  slot.finalPath.clear();
  slot.state.store(Free);
}

bool OwnArmed(const Slot& slot) { return slot.state.load() == Armed && slot.owner.load() == getpid(); }

void UnlinkArmed() {
  for (const Slot& slot : Slots)
    if (OwnArmed(slot)) unlink(PathOf(slot));
}

// Brackets the creation of a noted temporary: the clean-up of a signal waits until no creation
// is under way, so that no file comes into being after it has looked. A thread that begins
// after the signal waits for the end.
void BeginCreation() {
  Creating.fetch_add(1);
  if (Ending.load() == 0) return;
  Creating.fetch_sub(1);
  for (;;) pause();  // the handler's thread is ending the process
}

void EndCreation() { Creating.fetch_sub(1); }

// Beside the final name, so that the rename stays within one file system; hidden, so that
// neither a DOS listing nor a file manager offers it while it grows. The process id and a
// serial keep two writers of one name apart, ".part" says what it is to whoever finds it.
std::string TemporaryPath(const std::string& finalPath) {
  const size_t cut = finalPath.rfind('/');
  const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  // A long name is cut short, so that the temporary's name still fits in a folder (255 bytes).
  constexpr size_t NameBytes = 200;
  std::string path = finalPath.substr(0, nameStart);
  path += '.';  // appended, never prepended: GCC 12 at -O3 misreads a prepend
  path.append(finalPath, nameStart, NameBytes);
  path += '.';
  path += std::to_string(getpid());
  path += '-';
  path += std::to_string(Serial.fetch_add(1) + 1);
  path += ".part";
  return path;
}

// Makes the file at the slot's path, armed before it exists: a signal in between unlinks a
// name nobody holds. errno set when it failed.
int OpenArmed(Slot& slot, unsigned mode) {
  BeginCreation();
  slot.state.store(Armed);
  const int fd = open(PathOf(slot), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
  const int cause = errno;
  EndCreation();
  if (fd < 0) slot.state.store(Claimed);
  errno = cause;
  return fd;
}

}  // namespace

bool CreateStagedTemporary(const std::string& finalPath, unsigned mode, int& fd, int& slotIndex) {
  fd = -1;
  slotIndex = ClaimSlot();
  if (slotIndex < 0) {
    errno = EMFILE;
    return false;
  }
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  slot.owner.store(getpid());
  int cause = InjectedCreateFailure() ? ENOSPC : EEXIST;
  for (int attempt = 0; attempt < 100 && cause == EEXIST; ++attempt) {
    const std::string path = TemporaryPath(finalPath);
    if (path.size() >= PATH_MAX) {
      cause = ENAMETOOLONG;
      break;
    }
    std::memcpy(PathOf(slot), path.c_str(), path.size() + 1);
    fd = OpenArmed(slot, mode);
    if (fd >= 0) {
      slot.finalPath = finalPath;
      return true;
    }
    cause = errno;
  }
  Release(slot);
  slotIndex = -1;
  errno = cause;
  return false;
}

FILE* CreateStagedStream(const std::string& finalPath, int& slot) {
  int fd = -1;
  if (!CreateStagedTemporary(finalPath, 0666, fd, slot)) return nullptr;
  FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    const int cause = errno;
    close(fd);
    AbandonStaged(slot);
    slot = -1;
    errno = cause;
  }
  return stream;
}

std::string StagedTemporaryPath(int slot) { return PathOf(Slots[static_cast<size_t>(slot)]); }

void StageHandle(int slot, uint16_t handle) { Slots[static_cast<size_t>(slot)].handle.store(handle); }

int StagedSlotOf(uint16_t handle) {
  for (size_t i = 0; i < Slots.size(); ++i)
    if (Slots[i].state.load() == Armed && Slots[i].handle.load() == handle) return static_cast<int>(i);
  return -1;
}

bool CommitStaged(int slotIndex) {
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  const bool failed = InjectedCommitFailure();
  if (failed || rename(PathOf(slot), slot.finalPath.c_str()) != 0) {
    const int cause = failed ? ENOSPC : errno;
    unlink(PathOf(slot));
    Release(slot);
    errno = cause;
    return false;
  }
  Release(slot);
  return true;
}

void AbandonStaged(int slotIndex) {
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  unlink(PathOf(slot));
  Release(slot);
}

void AbandonAllStaged() {
  for (size_t i = 0; i < Slots.size(); ++i) {
    const int handle = Slots[i].handle.load();
    if (!OwnArmed(Slots[i]) || handle < 0) continue;
    if (const int fd = HostDescriptor(static_cast<uint16_t>(handle)); fd >= 0) {
      ReleaseHandle(static_cast<uint16_t>(handle));
      close(fd);
    }
    AbandonStaged(static_cast<int>(i));
  }
}

void AbandonAllStagedFromSignal() {
  Ending.store(1);
  UnlinkArmed();
  // A thread inside open() makes its file even while the process ends; wait for it (1 s at most).
  const timespec pause{0, 1000000};
  for (int waited = 0; Creating.load() > 0 && waited < 1000; ++waited) nanosleep(&pause, nullptr);
  UnlinkArmed();
}
