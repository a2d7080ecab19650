// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>

namespace {

uintptr_t PageBytes() {
  static const uintptr_t bytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return bytes;
}

}  // namespace

#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
#define QV_LARGE_PAGES 1
#endif

uint8_t* MapZeroedPages(uint64_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - LargePageBytes) return nullptr;
  const auto size = static_cast<size_t>(bytes);
#ifdef QV_LARGE_PAGES
  // Mapped a large page longer and trimmed to start on a large-page boundary, so that a range
  // asked to have large pages begins on one; the trimmed ends are given back at once.
  void* mapped = mmap(nullptr, size + LargePageBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + LargePageBytes - 1) & ~(uintptr_t{LargePageBytes} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (const uintptr_t tail = start + size + LargePageBytes - (aligned + size); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  return reinterpret_cast<uint8_t*>(aligned);
#else
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
#endif
}

void UnmapPages(uint8_t* pages, uint64_t bytes) {
  if (pages != nullptr && bytes != 0) munmap(pages, static_cast<size_t>(bytes));
}

// Only on request, for a range about to be written whole: where the host must first compact
// its memory to find large pages, a touch can stall, so nothing is asked for on a hunch.
void PreferLargePages(uint8_t* at, uint64_t bytes) {
#ifdef QV_LARGE_PAGES
  if (at == nullptr || bytes == 0) return;
  const uintptr_t page = PageBytes();
  const uintptr_t first = reinterpret_cast<uintptr_t>(at) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)at;
  (void)bytes;
#endif
}

// One write to each page, an atomic add of nothing: the page is faulted in writable at once,
// and a thread writing to it meanwhile loses nothing. (Asking the host to populate the range
// instead takes a lock that several threads cannot share.)
void PreparePages(uint8_t* at, uint64_t bytes) {
  if (at == nullptr || bytes == 0) return;
  const uintptr_t page = PageBytes();
  const uintptr_t end = reinterpret_cast<uintptr_t>(at) + bytes;
  for (uintptr_t p = reinterpret_cast<uintptr_t>(at) & ~(page - 1); p < end; p += page) {
    auto* byte = reinterpret_cast<uint8_t*>(p < reinterpret_cast<uintptr_t>(at) ? reinterpret_cast<uintptr_t>(at) : p);
    __atomic_fetch_add(byte, 0, __ATOMIC_RELAXED);
  }
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void ShareHeapArenas(int arenas) {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, arenas);
#else
  (void)arenas;
#endif
}
