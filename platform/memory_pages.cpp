// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace {

uintptr_t PageBytes() {
  static const uintptr_t bytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return bytes;
}

}  // namespace

uint8_t* MapZeroedPages(uint64_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX) return nullptr;
  // No request for large pages: where the host must compact memory to find them, the first
  // touch of a block can stall for a third of a second.
  void* pages = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
}

void UnmapPages(uint8_t* pages, uint64_t bytes) {
  if (pages != nullptr && bytes != 0) munmap(pages, static_cast<size_t>(bytes));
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
