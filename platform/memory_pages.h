// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Large zeroed memory from the host, whose pages are made only when first used or asked for.
#include <cstdint>

// Zeroed memory of `bytes`, or null. Pages cost nothing until touched.
uint8_t* MapZeroedPages(uint64_t bytes);
void UnmapPages(uint8_t* pages, uint64_t bytes);
// Makes the pages under [at, at + bytes) present and writable without changing what they
// hold, so that a later writer does not stop to fault them. Safe while other threads write
// to the same pages.
void PreparePages(uint8_t* at, uint64_t bytes);
// The span threads preparing pages side by side should each take: pages of one such span share
// the host's bookkeeping, and threads faulting them at once wait for each other.
constexpr uint64_t PreparePieceBytes = uint64_t{2} << 20;
