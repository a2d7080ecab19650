// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/staged_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/dos/write_faults.h"

namespace {

// A file in memory that holds a save's bytes before they go over the old file.
int OpenMemoryFile() {
#ifdef __EMSCRIPTEN__
  // wasm has no memfd: an unlinked file in the temporary folder holds them instead.
  char name[] = "/tmp/qvelor-save-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
  return fd;
#else
  return memfd_create("qvelor-save", MFD_CLOEXEC);
#endif
}

// Everything written to the file system that holds the open folder fd reaches the disk.
int SyncFileSystemOf(int fd) {
#ifdef __EMSCRIPTEN__
  return fsync(fd);  // no syncfs in wasm; its file systems are the host's or in memory
#else
  return syncfs(fd);
#endif
}


enum SlotState : int {
  Free,
  Claimed,  // one thread prepares the slot; nothing of it exists on disk
  Armed,    // path names a file that may exist; a signal handler may remove it at any moment
  InPlace,  // the bytes gather in memory, for a file that is written over only when whole
};

struct Slot {
  std::atomic<int> state{Free};
  std::atomic<pid_t> owner{0};  // a forked child must not remove its parent's saves
  std::atomic<int> handle{-1};  // the DOS handle it is bound to, -1 for none
  std::string finalPath;  // used only by the thread that holds the slot
  int existing = -1;  // InPlace: the file to write over, open for writing
  int gathered = -1;  // InPlace: the memory file the caller writes to, kept past its close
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
  for (int* fd : {&slot.existing, &slot.gathered}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  slot.handle.store(-1);
  slot.finalPath.clear();
  slot.state.store(Free);
}

bool OwnArmed(const Slot& slot) { return slot.state.load() == Armed && slot.owner.load() == getpid(); }

bool InUse(const Slot& slot) {
  const int state = slot.state.load();
  return state == Armed || state == InPlace;
}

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

// A run of saves: the folders its files went to, each once, synced at its end.
std::atomic<bool> RunOpen{false};
std::mutex RunMutex;
std::vector<std::string> RunFolders;

std::string FolderOf(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : path.substr(0, cut);
}

// True when a run is open: the file's sync is left to the run's end.
bool NoteInRun(const std::string& finalPath) {
  if (!RunOpen.load()) return false;
  const std::string folder = FolderOf(finalPath);
  std::lock_guard<std::mutex> lock(RunMutex);
  if (!RunOpen.load()) return false;
  if (std::find(RunFolders.begin(), RunFolders.end(), folder) == RunFolders.end()) RunFolders.push_back(folder);
  return true;
}

// The bytes are on the disk before the name points at them: after a power cut the final name
// holds the old file or the whole new one.
bool SyncFile(const char* path) {
  // The temporary has the permissions of the file it replaces, which may be write-only.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return true;  // nothing to sync through; the save itself is whole
  const bool synced = fsync(fd) == 0;
  const int cause = errno;
  close(fd);
  errno = cause;
  return synced;
}

// And the rename is on the disk too. A folder some file system cannot sync is no failure of
// the save, which is already in place.
void SyncFolderOf(const std::string& finalPath) {
  const int fd = open(FolderOf(finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// What the file layer would call a failed write: a refused reservation or a short copy.
bool Fail(int cause) {
  errno = cause;
  return false;
}

// Signals stay away from this thread while a file is written over: a handler that ended the
// process here would leave it half old, half new. The crashes a thread raises itself are
// let through.
sigset_t BlockSignals() {
  sigset_t all, before;
  sigfillset(&all);
  for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&all, synchronous);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  return before;
}

bool CopyAll(int from, int to, off_t size) {
  char buffer[65536];
  for (off_t at = 0; at < size;) {
    const ssize_t got = pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Fail(got < 0 ? errno : EIO);
    for (ssize_t put = 0; put < got;) {
      const ssize_t done = pwrite(to, buffer + put, static_cast<size_t>(got - put), at + put);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return Fail(done < 0 ? errno : ENOSPC);
      put += done;
    }
    at += got;
  }
  return true;
}

// Room for every byte is taken before the first old byte is touched, so that a full disk
// refuses the save with the old file as it was; the bytes then go over it, and the file is
// cut to their length.
bool WriteOver(const Slot& slot) {
  struct stat gathered {}, existing {};
  if (fstat(slot.gathered, &gathered) != 0 || fstat(slot.existing, &existing) != 0) return Fail(errno);
  if (const int refused = posix_fallocate(slot.existing, 0, gathered.st_size); refused != 0) {
    // Some file systems keep part of a failed reservation as length: the old length comes back.
    const bool restored = ftruncate(slot.existing, existing.st_size) == 0;
    return Fail(restored ? refused : errno);
  }
  BeginCreation();  // an ending process waits for the copy, as for a file being created
  const sigset_t before = BlockSignals();
  bool written = CopyAll(slot.gathered, slot.existing, gathered.st_size);
  const int cause = errno;
  written = written && ftruncate(slot.existing, gathered.st_size) == 0;
  const int cutCause = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EndCreation();
  if (!written) return Fail(cause != 0 ? cause : cutCause);
  return fsync(slot.existing) == 0 || Fail(errno);
}

}  // namespace

bool StageInPlace(const std::string& finalPath, int& fd, int& slotIndex) {
  fd = -1;
  slotIndex = ClaimSlot();
  if (slotIndex < 0) return Fail(EMFILE);
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  slot.owner.store(getpid());
  int cause = InjectedCreateFailure() ? ENOSPC : 0;
  struct stat info {};
  if (cause == 0) {
    // Readable too: where the file system cannot reserve, posix_fallocate reads what it keeps.
    slot.existing = open(finalPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (slot.existing < 0) cause = errno;
    else if (fstat(slot.existing, &info) != 0 || !S_ISREG(info.st_mode)) cause = EACCES;
  }
  if (cause == 0) {
    slot.gathered = OpenMemoryFile();
    fd = slot.gathered < 0 ? -1 : fcntl(slot.gathered, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) cause = errno;
  }
  if (cause != 0) {
    Release(slot);
    slotIndex = -1;
    return Fail(cause);
  }
  slot.finalPath = finalPath;
  PathOf(slot)[0] = '\0';  // nothing on disk is the slot's own to remove
  slot.state.store(InPlace);
  return true;
}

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
    if (InUse(Slots[i]) && Slots[i].handle.load() == handle) return static_cast<int>(i);
  return -1;
}

bool CommitStaged(int slotIndex) {
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  const bool failed = InjectedCommitFailure();
  if (slot.state.load() == InPlace) {
    const bool written = !failed && WriteOver(slot);
    const int cause = failed ? ENOSPC : errno;
    Release(slot);
    errno = cause;
    return written;
  }
  const bool inRun = NoteInRun(slot.finalPath);
  if (failed || (!inRun && !SyncFile(PathOf(slot))) || rename(PathOf(slot), slot.finalPath.c_str()) != 0) {
    const int cause = failed ? ENOSPC : errno;
    unlink(PathOf(slot));
    Release(slot);
    errno = cause;
    return false;
  }
  if (!inRun) SyncFolderOf(slot.finalPath);
  Release(slot);
  return true;
}

void BeginStagedRun() {
  std::lock_guard<std::mutex> lock(RunMutex);
  RunFolders.clear();
  RunOpen.store(true);
}

bool EndStagedRun() {
  std::vector<std::string> folders;
  {
    std::lock_guard<std::mutex> lock(RunMutex);
    RunOpen.store(false);
    folders.swap(RunFolders);
  }
  bool synced = true;
  int cause = 0;
  for (const std::string& folder : folders) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || SyncFileSystemOf(fd) != 0) {
      synced = false;
      cause = errno;
    }
    if (fd >= 0) close(fd);
  }
  errno = cause;
  return synced;
}

void AbandonStaged(int slotIndex) {
  Slot& slot = Slots[static_cast<size_t>(slotIndex)];
  if (slot.state.load() == Armed) unlink(PathOf(slot));
  Release(slot);
}

void AbandonAllStaged() {
  for (size_t i = 0; i < Slots.size(); ++i) {
    const int handle = Slots[i].handle.load();
    if (!InUse(Slots[i]) || Slots[i].owner.load() != getpid() || handle < 0) continue;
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
