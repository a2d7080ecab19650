// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compressed pixel data of one GIF image: indices into its colour table, LZW-coded.
#include <cstddef>
#include <cstdint>
#include <vector>

// Appends to out the image's data as a GIF stores it: the minimum code size, the codes in
// sub-blocks of up to 255 bytes, and the empty block that ends them. Every index must be
// below 1 << minCodeSize (2 ... 8). Pure and reentrant: each thread encodes its own images.
void AppendLzwImageData(const uint8_t* indices, size_t count, int minCodeSize, std::vector<uint8_t>& out);
