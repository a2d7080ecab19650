// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_lzw.h"

#include <array>
#include <memory>

namespace {

constexpr int MaxCodeBits = 12;
constexpr int MaxCodes = 1 << MaxCodeBits;
// Open addressing over twice the codes a table can hold keeps the probes short; 48 KB, so a
// table per encoding costs nothing beside the image.
constexpr int HashSlots = 2 * MaxCodes;

// Codes packed least significant bit first into sub-blocks, as a GIF reader expects them.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Put(int code, int bits) {
    buffer_ |= static_cast<uint32_t>(code) << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      PutByte(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }

  void Close() {
    if (filled_ > 0) PutByte(static_cast<uint8_t>(buffer_));
    if (blockLength_ > 0) out_[blockStart_] = static_cast<uint8_t>(blockLength_);
    out_.push_back(0);
  }

 private:
  void PutByte(uint8_t byte) {
    if (blockLength_ == 0) {
      blockStart_ = out_.size();
      out_.push_back(0);  // the length, known when the block is full or closed
    }
    out_.push_back(byte);
    if (++blockLength_ == 255) {
      out_[blockStart_] = 255;
      blockLength_ = 0;
    }
  }

  std::vector<uint8_t>& out_;
  uint32_t buffer_ = 0;
  int filled_ = 0;
  size_t blockStart_ = 0;
  int blockLength_ = 0;
};

// The string table: a code for each (prefix code, next index) seen since the last clear.
class StringTable {
 public:
  void Clear() { keys_.fill(Empty); }

  // The code of prefix followed by index, or -1.
  int Find(int prefix, uint8_t index, size_t& slot) const {
    const uint32_t key = Key(prefix, index);
    slot = (key * 2654435761u >> 19) & (HashSlots - 1);
    while (keys_[slot] != Empty) {
      if (keys_[slot] == key) return codes_[slot];
      slot = (slot + 1) & (HashSlots - 1);
    }
    return -1;
  }

  void Add(size_t slot, int prefix, uint8_t index, int code) {
    keys_[slot] = Key(prefix, index);
    codes_[slot] = static_cast<uint16_t>(code);
  }

 private:
  static constexpr uint32_t Empty = 0xffffffffu;
  static uint32_t Key(int prefix, uint8_t index) { return static_cast<uint32_t>(prefix) << 8 | index; }

  std::array<uint32_t, HashSlots> keys_;
  std::array<uint16_t, HashSlots> codes_;
};

}  // namespace

void AppendLzwImageData(const uint8_t* indices, size_t count, int minCodeSize, std::vector<uint8_t>& out) {
  out.push_back(static_cast<uint8_t>(minCodeSize));
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  CodeWriter writer(out);
  std::unique_ptr<StringTable> table(new StringTable);
  table->Clear();
  int bits = minCodeSize + 1;
  int nextCode = endCode + 1;
  writer.Put(clearCode, bits);
  if (count == 0) {
    writer.Put(endCode, bits);
    writer.Close();
    return;
  }
  int prefix = indices[0];
  for (size_t i = 1; i < count; ++i) {
    const uint8_t index = indices[i];
    size_t slot = 0;
    const int found = table->Find(prefix, index, slot);
    if (found >= 0) {
      prefix = found;
      continue;
    }
    writer.Put(prefix, bits);
    if (nextCode < MaxCodes) {
      table->Add(slot, prefix, index, nextCode);
      // A reader widens its codes once its table reaches the next power of two; it makes
      // its entries one code later than the writer, hence the strict comparison.
      if (nextCode == (1 << bits) && bits < MaxCodeBits) ++bits;
      ++nextCode;
    } else {
      // A full table is started afresh: the picture's later parts seldom share the strings
      // of its first rows.
      writer.Put(clearCode, bits);
      table->Clear();
      bits = minCodeSize + 1;
      nextCode = endCode + 1;
    }
    prefix = index;
  }
  writer.Put(prefix, bits);
  writer.Put(endCode, bits);
  writer.Close();
}
