// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sheet_export.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/screen/font.h"
#include "tools/png_export.h"
#include "tools/staged_file.h"

namespace {

// Collects the frames of a sequence in one RGB picture in memory and writes it as a PNG at the
// end. LayOutSheet fixes the grid from the number and size of the frames, SheetFrameOrigin turns a
// cell into a pixel position, and the sink copies each frame there with its number below. The
// staged file opened at the start only proves that the target can be written; Finish drops it
// before the PNG is made. Frames must have the size and index range the layout was made for,
// because the copy relies on that for its bounds.
constexpr int Margin = 8;
constexpr int LabelGap = 4;  // between a frame and its number
constexpr uint8_t Background[3] = {24, 24, 24};
constexpr uint8_t LabelColour[3] = {170, 170, 170};  // the console's light grey

// The sheet is written a row of cells at a time, as the frames of each row come in: only one
// row of cells is ever in memory, however many frames the sheet holds.
class SheetSink final : public FrameSink {
 public:
  SheetSink(int first, int last, int width, int height)
      : first_(first), count_(last - first + 1), layout_(LayOutSheet(count_, width, height)) {
    band_.resize(static_cast<size_t>(layout_.width) * std::max(layout_.cellHeight, Margin) * 3);
  }

  bool Open(const std::string& target, std::string& error) {
    // Begun now, so that a sheet that cannot be written is refused before any computing.
    if (!png_.Open(target, layout_.width, layout_.height, error)) return false;
    Clear();
    return png_.Write(band_.data(), Margin, error);
  }

  bool Take(const FrameView& frame, std::string& error) override {
    const int cell = frame.index - first_;
    int left = 0, top = 0;
    SheetFrameOrigin(layout_, cell % layout_.columns, frame.width, left, top);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const uint8_t* from = frame.rows + (static_cast<size_t>(y) * frame.width + x) * 4;
        uint8_t* to = Pixel(left + x, y);
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    DrawNumber(frame.index, left + frame.width / 2, frame.height + LabelGap);
    const bool rowDone = cell % layout_.columns == layout_.columns - 1 || cell == count_ - 1;
    if (rowDone) {
      if (!png_.Write(band_.data(), layout_.cellHeight, error)) return false;
      Clear();
      ++rowsWritten_;
    }
    return true;
  }

  bool Finish(std::string& error) override {
    // A run of fewer frames than the sheet has cells leaves its rows empty.
    for (; rowsWritten_ < layout_.rows; ++rowsWritten_) {
      if (!png_.Write(band_.data(), layout_.cellHeight, error)) return false;
    }
    return png_.Finish(error);
  }

 private:
  // A pixel of the row of cells in hand: y from the top of its frames.
  uint8_t* Pixel(int x, int y) { return band_.data() + (static_cast<size_t>(y) * layout_.width + x) * 3; }

  void Clear() {
    for (size_t i = 0; i < band_.size(); ++i) band_[i] = Background[i % 3];
  }

  // Centred below the frame, in the 8 x 16 glyphs the program's own texts use.
  void DrawNumber(int n, int centreX, int top) {
    const std::string digits = std::to_string(n);
    // With glyphs 8 wide, "25" is 16 pixels and starts 8 left of the centre.
    const int left = centreX - static_cast<int>(digits.size()) * GlyphWidth / 2;
    for (size_t i = 0; i < digits.size(); ++i) {
      const uint8_t* glyph = TallGlyph(static_cast<uint8_t>(digits[i]));
      for (int row = 0; row < TallGlyphRows; ++row) {
        for (int bit = 0; bit < GlyphWidth; ++bit) {
          if ((glyph[row] & (0x80 >> bit)) == 0) continue;
          const int x = left + static_cast<int>(i) * GlyphWidth + bit;
          // Only the sides need clipping: the layout reserves the number's full height below each
          // frame.
          if (x < 0 || x >= layout_.width) continue;
          std::copy(LabelColour, LabelColour + 3, Pixel(x, top + row));
        }
      }
    }
  }

  int first_;
  int count_;
  SheetLayout layout_;
  std::vector<uint8_t> band_;  // one row of cells
  int rowsWritten_ = 0;
  PngRowWriter png_;
};

}  // namespace

// For 10 frames of 320 x 200 a cell is 328 x 228, the ideal is about 2.6 columns, and 3 columns by
// 4 rows give a sheet of 992 x 920.
SheetLayout LayOutSheet(int count, int width, int height) {
  SheetLayout layout;
  // Three digits is the widest number a sequence has.
  layout.cellWidth = std::max(width, 3 * GlyphWidth) + Margin;
  layout.cellHeight = height + LabelGap + TallGlyphRows + Margin;
  // Columns so that the sheet comes out about square, whatever shape the frames have.
  const double ideal = std::sqrt(static_cast<double>(count) * layout.cellHeight / layout.cellWidth);
  // At least one column even for no frames, since the count of columns is a divisor here and in
  // SheetFrameOrigin.
  layout.columns = std::clamp(static_cast<int>(std::lround(ideal)), 1, std::max(count, 1));
  layout.rows = (count + layout.columns - 1) / layout.columns;
  // Each cell brings the margin at its right and bottom; the one added here is the left edge, and
  // below it the top.
  layout.width = Margin + layout.columns * layout.cellWidth;
  layout.height = Margin + layout.rows * layout.cellHeight;
  return layout;
}

void SheetFrameOrigin(const SheetLayout& layout, int cell, int frameWidth, int& x, int& y) {
  // A frame narrower than three digits is centred in its cell: at width 10 it moves in by (24 -
  // 10) / 2 = 7.
  x = Margin + (cell % layout.columns) * layout.cellWidth + (layout.cellWidth - Margin - frameWidth) / 2;
  y = Margin + (cell / layout.columns) * layout.cellHeight;
}

std::unique_ptr<FrameSink> MakeSheetSink(const std::string& target, int first, int last, int width,
                                         int height, std::string& error) {
  auto sink = std::make_unique<SheetSink>(first, last, width, height);
  if (!sink->Open(target, error)) return nullptr;
  return sink;
}
