// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/program_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/frame_store.h"
#include "morph_fixture.h"

namespace {

// Where the block does not hold the end image whole, the engine's record must read what the
// program's clamped reads read: the pixels inside the block, black beyond its end.
TEST(ProgramInput, AnImageBeyondTheBlockReadsAsTheClampedReads) {
  morph_test::ResetApp();
  morph_test::LoadPatternPair(16, 12);
  // The end image begins 100 bytes before the block's end: 33 pixels and a third inside it.
  const uint32_t endOffset = static_cast<uint32_t>(XmsBlockBytes() - 100);
  const std::vector<uint8_t> tail(100, 0x5A);
  ASSERT_TRUE(XmsWrite(100, tail.data(), endOffset));
  App.frameBase = static_cast<int32_t>(2 * endOffset);
  const MorphInput in = ProgramMorphInput();
  ASSERT_EQ(in.end.width, 16);
  ASSERT_EQ(in.end.height, 12);
  for (int y = 1; y <= 12; ++y) {
    for (int x = 1; x <= 16; ++x) {
      uint8_t red, green, blue;
      SampleEnd(x, y, red, green, blue);
      const uint8_t* pixel = in.end.pixels + static_cast<size_t>(y - 1) * in.end.stride + static_cast<size_t>(x - 1) * 3;
      EXPECT_EQ(pixel[0], blue) << x << ", " << y;
      EXPECT_EQ(pixel[1], green) << x << ", " << y;
      EXPECT_EQ(pixel[2], red) << x << ", " << y;
    }
  }
  const uint8_t* lastInside = in.end.pixels + 32 * 3;
  EXPECT_EQ(lastInside[0] & lastInside[1] & lastInside[2], 0x5A);
  const uint8_t* cut = in.end.pixels + 33 * 3;
  EXPECT_EQ(cut[0] | cut[1] | cut[2], 0) << "the pixel the block's end cuts reads black";
}

}  // namespace
