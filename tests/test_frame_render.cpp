// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/frame_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "morph/worker_pool.h"
#include "morph_fixture.h"

namespace {

using morph_test::MakePoint;
using Frames = std::vector<std::vector<uint8_t>>;

// 21 frames: three groups of the ring and a part, so slots are used again.
constexpr int FrameCount = 21;

// The record is built directly: the renderer needs no program state and no frame store.
class FrameRender : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineThreads(1);
    // What one thread computes through the ring, each frame once, is what every other way must
    // hand over.
    stored_.resize(FrameCount);
    RenderOutputs outputs;
    outputs.inOrder = [&](int k, const uint8_t* rows) {
      stored_[static_cast<size_t>(k) - 1].assign(rows, rows + FrameBytes());
      return true;
    };
    ASSERT_TRUE(RenderFrames(record_.in, 1, FrameCount, outputs));
  }
  void TearDown() override { SetEngineThreads(0); }

  size_t FrameBytes() const { return static_cast<size_t>(record_.in.frameWidth) * record_.in.frameHeight * 4; }

  morph_test::PatternRecord record_{48, 30,
                                    {MakePoint(10, 10, 20, 16, 12), MakePoint(30, 20, 24, 12, 15, 0.2f, 0.9f),
                                     MakePoint(40, 5, 41, 9, 8)},
                                    FrameCount};
  Frames stored_;
};

struct SinkCase {
  int threads;
  bool anyOrder, inOrder;  // which outputs there are
  int refused;             // the frame the outputs refuse, 0 for none
  // Every point in one time window, so that each thread can compute whole frames alone.
  bool sharedWindow = false;
  // The any-order output takes files of 3 bytes a pixel, bottom-up, in padded rows.
  bool files = false;
};

class FrameRenderSinks : public FrameRender, public ::testing::WithParamInterface<SinkCase> {
 protected:
  void SetUp() override {
    if (GetParam().sharedWindow) {
      record_.points[2].startTransl = 0.0f;
      record_.points[2].endTransl = 1.0f;
    }
    FrameRender::SetUp();
  }
};

// A file layout with room around the pixels: a header, rows bottom-up, padding after each.
constexpr size_t FileHeader = 10;
constexpr uint8_t Untouched = 0xEE;

FrameFiles PaddedLayout(int width, int height) {
  FrameFiles layout;
  const size_t stride = static_cast<size_t>(width) * 3 + 5;
  layout.bytes = FileHeader + stride * static_cast<size_t>(height);
  layout.topRow = FileHeader + stride * static_cast<size_t>(height - 1);
  layout.rowStride = -static_cast<ptrdiff_t>(stride);
  layout.prepare = [bytes = layout.bytes](uint8_t* file) { std::fill(file, file + bytes, Untouched); };
  return layout;
}

// The file's pixels as rows of 4 bytes; false when a byte outside the pixels was written.
bool UnpackFile(const FrameFiles& layout, int width, int height, const uint8_t* file, std::vector<uint8_t>& rows) {
  std::vector<bool> pixel(layout.bytes, false);
  rows.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int row = 0; row < height; ++row) {
    const size_t at = static_cast<size_t>(static_cast<ptrdiff_t>(layout.topRow) + row * layout.rowStride);
    for (size_t i = 0; i < static_cast<size_t>(width) * 3; ++i) {
      pixel[at + i] = true;
      rows[(static_cast<size_t>(row) * width + i / 3) * 4 + i % 3] = file[at + i];
    }
  }
  for (size_t i = 0; i < layout.bytes; ++i) {
    if (!pixel[i] && file[i] != Untouched) return false;
  }
  return true;
}

// Every frame reaches each output once with the bytes the store gets; the ordered output in
// order and one at a time; after a refused frame nothing more is handed to the ordered one.
TEST_P(FrameRenderSinks, HandOverEveryFrameOnceUpToARefusal) {
  const SinkCase c = GetParam();
  SetEngineThreads(c.threads);
  struct Seen {
    std::vector<int> order;
    Frames got = Frames(FrameCount + 1);
  };
  std::mutex mutex;
  Seen any, ordered;
  std::atomic<int> active{0};
  bool overlapped = false;
  long lastDone = 0;
  bool progressInOrder = true;
  auto take = [&](Seen& seen, int k, const uint8_t* rows) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.order.push_back(k);
    seen.got[static_cast<size_t>(k)].assign(rows, rows + stored_[0].size());
    return k != c.refused;
  };
  RenderOutputs outputs;
  const int width = record_.in.frameWidth, height = record_.in.frameHeight;
  bool onlyPixelsWritten = true;
  if (c.anyOrder && c.files) {
    outputs.files = PaddedLayout(width, height);
    outputs.files.take = [&](int k, const uint8_t* file) {
      std::vector<uint8_t> rows;
      if (!UnpackFile(outputs.files, width, height, file, rows)) onlyPixelsWritten = false;
      return take(any, k, rows.data());
    };
  } else if (c.anyOrder) {
    outputs.anyOrder = [&](int k, const uint8_t* rows) { return take(any, k, rows); };
  }
  if (c.inOrder) {
    outputs.inOrder = [&](int k, const uint8_t* rows) {
      if (++active > 1) overlapped = true;
      const bool ok = take(ordered, k, rows);
      --active;
      return ok;
    };
  }
  outputs.progress = [&](long done, long total) {
    progressInOrder = progressInOrder && done > lastDone && total == FrameCount;
    lastDone = done;
  };
  EXPECT_EQ(RenderFrames(record_.in, 1, FrameCount, outputs), c.refused == 0);
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(progressInOrder);
  EXPECT_TRUE(onlyPixelsWritten);
  const int through = c.refused == 0 ? FrameCount : c.refused;
  for (Seen* seen : {&any, &ordered}) {
    if ((seen == &any && !c.anyOrder) || (seen == &ordered && !c.inOrder)) {
      EXPECT_TRUE(seen->order.empty());
      continue;
    }
    for (int k = 1; k <= through; ++k) {
      EXPECT_EQ(std::count(seen->order.begin(), seen->order.end(), k), 1) << "frame " << k;
      EXPECT_EQ(seen->got[static_cast<size_t>(k)], stored_[static_cast<size_t>(k) - 1]) << "frame " << k;
    }
  }
  if (c.inOrder) {
    // Nothing after the refused frame; with both outputs its slot waits for the other output.
    EXPECT_TRUE(std::is_sorted(ordered.order.begin(), ordered.order.end()));
    EXPECT_LE(ordered.order.size(), static_cast<size_t>(through));
  }
  if (c.refused == 0) {
    EXPECT_EQ(lastDone, FrameCount);
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadsOrderAndRefusal, FrameRenderSinks,
                         ::testing::Values(SinkCase{1, true, false, 0}, SinkCase{1, false, true, 0},
                                           SinkCase{1, true, true, 0}, SinkCase{0, true, false, 0},
                                           SinkCase{0, false, true, 0}, SinkCase{0, true, true, 0},
                                           SinkCase{3, false, true, 0}, SinkCase{0, false, false, 0},
                                           SinkCase{1, true, false, 5}, SinkCase{0, true, false, 12},
                                           SinkCase{0, false, true, 9}, SinkCase{0, true, true, 9},
                                           SinkCase{3, true, false, 1},
                                           // Whole frames on each thread, and files.
                                           SinkCase{1, true, false, 0, true}, SinkCase{0, true, false, 0, true},
                                           SinkCase{0, true, false, 12, true}, SinkCase{3, true, false, 1, true},
                                           SinkCase{0, true, true, 9, true}, SinkCase{0, true, false, 0, true, true},
                                           SinkCase{1, true, false, 5, true, true},
                                           SinkCase{0, true, false, 0, false, true},
                                           SinkCase{0, true, true, 0, true, true}));

// A range hands over its own frames only, the key frame at its end included.
TEST_F(FrameRender, ARangeHandsOverItsFramesOnly) {
  SetEngineThreads(0);
  std::vector<int> order;
  RenderOutputs outputs;
  outputs.inOrder = [&](int k, const uint8_t* rows) {
    order.push_back(k);
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + stored_[0].size()), stored_[static_cast<size_t>(k) - 1]) << k;
    return true;
  };
  EXPECT_TRUE(RenderFrames(record_.in, 17, FrameCount, outputs));
  EXPECT_EQ(order, (std::vector<int>{17, 18, 19, 20, 21}));
}

}  // namespace
