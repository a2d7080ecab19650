// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Large zeroed memory from the host, whose pages are made only when first used or asked for.
#include <cstdint>

// Zeroed memory of `bytes`, or null. Pages cost nothing until touched.
uint8_t* MapZeroedPages(uint64_t bytes);
void UnmapPages(uint8_t* pages, uint64_t bytes);
// Asks the host to back [at, at + bytes) with large pages: far fewer faults to make them and
// to give them back, for a range that is about to be written whole.
void PreferLargePages(uint8_t* at, uint64_t bytes);
// Makes the pages under [at, at + bytes) present and writable without changing what they
// hold, so that a later writer does not stop to fault them. Safe while other threads write
// to the same pages.
void PreparePages(uint8_t* at, uint64_t bytes);
// The host's large page; a block from MapZeroedPages starts on such a boundary where the host
// has large pages.
constexpr uint64_t LargePageBytes = uint64_t{2} << 20;
// The span threads preparing pages side by side should each take, from a multiple of it in a
// block: pages of one such span share the host's bookkeeping (or are one large page), and
// threads faulting them at once wait for each other.
constexpr uint64_t PreparePieceBytes = LargePageBytes;
// Gives the host back what the heap holds freed, in every thread's arena: after an output
// that used hundreds of MB is done, before the next one begins.
void ReturnFreedMemory();
// Lets the threads that allocate share at most `arenas` heaps, so that memory one thread freed
// serves the next; a heap per thread suits short-lived allocations on many threads better.
void ShareHeapArenas(int arenas);
