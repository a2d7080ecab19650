// SPDX-License-Identifier: GPL-3.0-or-later
#include "morph/program_input.h"

#include <algorithm>
#include <vector>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "morph/engine_test.h"
#include "morph/frame_render.h"
#include "morph/pixel_rules.h"

namespace {

// Builds the engine's input record from App and the frame store, and derives the frame size,
// source scale and point geometry that go into it. The record points straight into the store's
// block when both images fit there; otherwise each image is copied through the same clamped reads
// that SampleStart and SampleEnd offer. App's tables are borrowed, not copied, so they have to be
// filled before the engine uses the record. RenderFramesToStore hands such a record to the engine
// and writes the finished frames back.
void Sample(uint32_t imageOffset, int32_t x, int32_t y, uint8_t& red, uint8_t& green,
            uint8_t& blue) {
  if (x < 1) x = 1;
  if (x > App.imageWidth) x = App.imageWidth;
  if (y < 1) y = 1;
  if (y > App.imageHeight) y = App.imageHeight;
  // Three bytes a pixel, rows without padding: at width 320, x = 5 and y = 2 give (320 + 4) * 3 =
  // 972 past imageOffset. The sum is kept in 64 bits so that the range check sees its true value.
  const int64_t offset =
      imageOffset + ((int64_t{y} - 1) * App.imageWidth + (int64_t{x} - 1)) * 3;
  uint8_t pixel[4] = {0, 0, 0, 0};
  // With an image width of 0, x is clamped to 0 and the start image's offset becomes -3; the pixel
  // then stays black.
  if (offset >= 0 && offset <= UINT32_MAX) {
    // The fourth byte belongs to the next pixel; at the very end of the block only three
    // are there.
    if (!XmsRead(4, static_cast<uint32_t>(offset), pixel))
      XmsRead(3, static_cast<uint32_t>(offset), pixel);
  }
  blue = pixel[0];
  green = pixel[1];
  red = pixel[2];
}

uint32_t EndImageOffset() { return static_cast<uint32_t>(App.frameBase / 2); }

// Both images straight from the block, when it holds them whole.
bool ViewsInBlock(ImageView& start, ImageView& end) {
  const uint8_t* block = XmsBlock();
  if (block == nullptr || App.imageWidth <= 0 || App.imageHeight <= 0 || App.frameBase < 0) return false;
  const uint64_t imageBytes = static_cast<uint64_t>(StoreImageBytes(App.imageWidth, App.imageHeight));
  const uint64_t endOffset = static_cast<uint64_t>(App.frameBase / 2);
  if (imageBytes > XmsBlockBytes() || endOffset + imageBytes > XmsBlockBytes()) return false;
  start = ImageView{block, static_cast<size_t>(App.imageWidth) * 3, App.imageWidth, App.imageHeight};
  end = start;
  end.pixels = block + endOffset;
  return true;
}

// Static: the copies outlive the call that made them, as the views of the block do.
std::vector<uint8_t>& Copy(int which) {
  static std::vector<uint8_t> copies[2];
  return copies[which - 1];
}

// The image read pixel by pixel through the clamped reads, at least one pixel, so that every
// position the engine clamps into it reads what the program's sampling reads there.
ImageView CopiedView(int which) {
  const int width = std::max(App.imageWidth, 1), height = std::max(App.imageHeight, 1);
  std::vector<uint8_t>& bytes = Copy(which);
  bytes.assign(static_cast<size_t>(width) * height * 3, 0);
  uint8_t* out = bytes.data();
  for (int y = 1; y <= height; ++y) {
    for (int x = 1; x <= width; ++x, out += 3) {
      if (which == 1) {
        // Stored as blue, green, red, the order Sample finds in the block, so that a copy and a
        // direct view read alike.
        SampleStart(x, y, out[2], out[1], out[0]);
      } else {
        SampleEnd(x, y, out[2], out[1], out[0]);
      }
    }
  }
  return ImageView{bytes.data(), static_cast<size_t>(width) * 3, width, height};
}

}  // namespace

MorphInput ProgramMorphInput() {
  MorphInput in;
  // ViewsInBlock sets the views only when both images fit, so the record never mixes a direct view
  // with a copy.
  if (!ViewsInBlock(in.start, in.end)) {
    in.start = CopiedView(1);
    in.end = CopiedView(2);
  }
  in.points = App.points.data();
  in.geometry = App.geometry.data();
  // The same cap as in PrepareGeometry, which fills the geometry of just these points.
  in.pointCount = std::min(static_cast<int>(App.pointCount), MaxPoints);
  in.falloff = App.falloff.data();
  in.frameWidth = App.frameWidth;
  in.frameHeight = App.frameHeight;
  in.sourceScale = SourceScale();
  in.frameCount = App.frameCount;
  in.startBlend = App.startBlend;
  in.endBlend = App.endBlend;
  return in;
}

void SetFrameSize() {
  if (App.displayScale <= 1) {
    App.frameWidth = App.imageWidth;
    App.frameHeight = App.imageHeight;
  } else {
    // Rounding down keeps scaled positions inside the image: width 321 with divisor 2 gives 160
    // columns, the last at 2 * 160 = 320.
    App.frameWidth = App.imageWidth / App.displayScale;
    App.frameHeight = App.imageHeight / App.displayScale;
  }
}

// A scale of 0 would put every source position, scale times row or column, at 0.
int SourceScale() { return App.displayScale == 0 ? 1 : App.displayScale; }

void FillFalloffTable() { FillFalloff(App.falloff); }

// ProgramMorphInput passes the geometry on without recomputing it, so this has to run again after
// the points change.
void PrepareGeometry() {
  const int count = App.pointCount > MaxPoints ? MaxPoints : App.pointCount;
  for (int i = 1; i <= count; ++i) PreparePointGeometry(App.points[i], App.geometry[i]);
}

void SampleStart(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue) {
  Sample(0, x, y, red, green, blue);
}

void SampleEnd(int32_t x, int32_t y, uint8_t& red, uint8_t& green, uint8_t& blue) {
  Sample(EndImageOffset(), x, y, red, green, blue);
}

bool FrameRowOffset(int frameIndex, int row, uint32_t& offset) {
  return StoreFrameRowOffset(App.frameBase, App.frameBytes, App.frameWidth, frameIndex, row, offset);
}

void RenderFramesToStore(int firstFrame, int lastFrame,
                         const std::function<void(long, long)>& progress) {
  RenderOutputs outputs;
  outputs.progress = progress;
  outputs.anyOrder = [](int k, const uint8_t* rows) {
    // k counts frames from 1, the store's index from 0. One write from the first row's offset
    // carries the whole frame, and each frame has its own place, so their order does not matter.
    uint32_t offset = 0;
    if (FrameRowOffset(k - 1, 1, offset))
      XmsWrite(static_cast<uint32_t>(App.frameBytes), rows, offset);
    return true;
  };
  RenderFrames(ProgramMorphInput(), firstFrame, lastFrame, outputs);
}
