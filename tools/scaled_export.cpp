// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/scaled_export.h"

#include <algorithm>

namespace {

// Works out the size of scaled exports and puts a scaler in front of them. ScaledSize chooses the
// target size; MakeScaledSink opens a scaler for it and wraps the exports in one sink, which
// scales each frame once into a shared buffer and hands that to them in turn.
int Rounded(long numerator, long denominator) {
  return std::max(1, static_cast<int>((2 * numerator + denominator) / (2 * denominator)));
}

// Owns the scaler and the exports, but only refers to the module, which must outlive it because
// the destructor still calls close_scaler.
class ScaledSink final : public FrameSink {
 public:
  ScaledSink(const QvVideoModule& module, QvPictureScaler* scaler, int toWidth, int toHeight,
             std::vector<std::unique_ptr<FrameSink>> exports)
      : module_(module),
        scaler_(scaler),
        toWidth_(toWidth),
        toHeight_(toHeight),
        exports_(std::move(exports)),
        rows_(static_cast<size_t>(toWidth) * toHeight * 4) {}

  // The exports first, so that none still holds a frame of the scaler's.
  ~ScaledSink() override {
    exports_.clear();
    module_.close_scaler(scaler_);
  }

  bool Take(const FrameView& frame, std::string& error) override {
    if (module_.scale(scaler_, frame.rows, rows_.data()) == 0) {
      error = "frame " + std::to_string(frame.index) + " cannot be scaled to " + std::to_string(toWidth_) + " x " +
              std::to_string(toHeight_);
      return false;
    }
    // The copy keeps the frame's index and changes only size and pixels. The next Take overwrites
    // rows_, so an export needing these pixels later has to copy them.
    FrameView scaled = frame;
    scaled.width = toWidth_;
    scaled.height = toHeight_;
    scaled.rows = rows_.data();
    for (const std::unique_ptr<FrameSink>& sink : exports_) {
      if (!sink->Take(scaled, error)) return false;
    }
    return true;
  }

  bool Finish(std::string& error) override {
    for (const std::unique_ptr<FrameSink>& sink : exports_) {
      // The first failure returns at once, and the exports after it are not finished.
      if (!sink->Finish(error)) return false;
    }
    return true;
  }

 private:
  const QvVideoModule& module_;
  QvPictureScaler* scaler_;
  int toWidth_, toHeight_;
  std::vector<std::unique_ptr<FrameSink>> exports_;
  std::vector<uint8_t> rows_;
};

}  // namespace

void ScaledSize(int width, int height, int percent, int boxWidth, int boxHeight, int& scaledWidth,
                int& scaledHeight) {
  scaledWidth = width;
  scaledHeight = height;
  if (percent != 0) {
    scaledWidth = Rounded(static_cast<long>(width) * percent, 100);
    scaledHeight = Rounded(static_cast<long>(height) * percent, 100);
  } else if (width > boxWidth || height > boxHeight) {
    // The side that meets its edge of the box first sets the ratio.
    if (static_cast<long>(boxWidth) * height <= static_cast<long>(boxHeight) * width) {
      scaledWidth = boxWidth;
      scaledHeight = Rounded(static_cast<long>(height) * boxWidth, width);
    } else {
      scaledHeight = boxHeight;
      scaledWidth = Rounded(static_cast<long>(width) * boxHeight, height);
    }
  }
}

std::unique_ptr<FrameSink> MakeScaledSink(const QvVideoModule& module, int width, int height, int toWidth,
                                          int toHeight, std::vector<std::unique_ptr<FrameSink>> exports,
                                          std::string& error) {
  QvPictureScaler* scaler = module.open_scaler(width, height, toWidth, toHeight);
  // On this return the exports, taken by value, are destroyed with the parameter.
  if (scaler == nullptr) {
    error = "no scaler from " + std::to_string(width) + " x " + std::to_string(height) + " to " +
            std::to_string(toWidth) + " x " + std::to_string(toHeight);
    return nullptr;
  }
  return std::make_unique<ScaledSink>(module, scaler, toWidth, toHeight, std::move(exports));
}
