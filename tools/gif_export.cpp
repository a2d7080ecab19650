// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_export.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <cerrno>
#include <vector>

#include "tools/playback_order.h"
#include "platform/printable_name.h"
#include "tools/staged_file.h"

namespace {

// Where giflib's bytes go: the staged file, and while a frame is encoded for the first time
// also that frame's copy, so that its repeats in the playback order are written, not encoded.
struct GifOutput {
  FILE* stream = nullptr;
  std::vector<uint8_t>* capture = nullptr;
};

// The writer giflib calls: straight into the staged file, errors kept for the message.
int WriteToStream(GifFileType* gif, const GifByteType* bytes, int count) {
  GifOutput* output = static_cast<GifOutput*>(gif->UserData);
  if (output->capture != nullptr) output->capture->insert(output->capture->end(), bytes, bytes + count);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(count), output->stream));
}

struct KeptFrame {
  std::vector<uint8_t> rgba;
  liq_image* image = nullptr;
};

// One palette for the whole animation: a palette per frame would make still areas flicker.
class GifSink final : public FrameSink {
 public:
  GifSink(int delayMs) : delayCs_((delayMs + 5) / 10) {}
  ~GifSink() override {
    for (KeptFrame& f : frames_) liq_image_destroy(f.image);
    if (result_ != nullptr) liq_result_destroy(result_);
    if (histogram_ != nullptr) liq_histogram_destroy(histogram_);
    if (attr_ != nullptr) liq_attr_destroy(attr_);
  }

  bool Open(const std::string& target, std::string& error) {
    attr_ = liq_attr_create();
    if (attr_ == nullptr) {
      error = PrintableHostName(target) + ": the colour quantizer cannot be started";
      return false;
    }
    liq_set_max_colors(attr_, 256);
    // Speed 8 finds the palette five times faster than the default 4, with no difference to be
    // seen once dithered; a long sequence at the default would take minutes.
    liq_set_speed(attr_, 8);
    histogram_ = liq_histogram_create(attr_);
    return file_.Open(target, error);
  }

  bool Take(const FrameView& frame, std::string& error) override {
    width_ = frame.width;
    height_ = frame.height;
    KeptFrame kept;
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    kept.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
      kept.rgba[4 * i] = frame.rows[4 * i + 2];
      kept.rgba[4 * i + 1] = frame.rows[4 * i + 1];
      kept.rgba[4 * i + 2] = frame.rows[4 * i];
      kept.rgba[4 * i + 3] = 255;
    }
    kept.image = liq_image_create_rgba(attr_, kept.rgba.data(), frame.width, frame.height, 0);
    if (kept.image == nullptr || liq_histogram_add_image(histogram_, attr_, kept.image) != LIQ_OK) {
      liq_image_destroy(kept.image);
      error = file_.Shown() + ": the colour quantizer refused frame " + std::to_string(frame.index);
      return false;
    }
    frames_.push_back(std::move(kept));
    return true;
  }

  bool Finish(std::string& error) override {
    if (frames_.empty()) {
      error = file_.Shown() + ": no frames to write";
      return false;
    }
    if (liq_histogram_quantize(histogram_, attr_, &result_) != LIQ_OK) {
      error = file_.Shown() + ": no palette could be made";
      return false;
    }
    // Dithering keeps the soft gradients of a cross-fade from breaking into bands.
    liq_set_dithering_level(result_, 1.0f);
    std::vector<std::vector<uint8_t>> indexed(frames_.size());
    for (size_t i = 0; i < frames_.size(); ++i) {
      indexed[i].resize(static_cast<size_t>(width_) * height_);
      if (liq_write_remapped_image(result_, frames_[i].image, indexed[i].data(), indexed[i].size()) !=
          LIQ_OK) {
        error = file_.Shown() + ": frame " + std::to_string(i + 1) + " could not be mapped to the palette";
        return false;
      }
    }
    if (!Encode(indexed, error)) return false;
    return file_.Commit(error);
  }

 private:
  // Each indexed frame is given back once it is encoded: its bytes serve its repeats.
  bool Encode(std::vector<std::vector<uint8_t>>& indexed, std::string& error) {
    int gifError = 0;
    GifOutput output{file_.Stream(), nullptr};
    GifFileType* gif = EGifOpen(&output, WriteToStream, &gifError);
    if (gif == nullptr) {
      error = file_.Shown() + ": " + GifErrorString(gifError);
      return false;
    }
    EGifSetGifVersion(gif, true);
    const liq_palette* palette = liq_get_palette(result_);
    std::vector<GifColorType> colours(256);
    for (unsigned i = 0; i < palette->count; ++i)
      colours[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = map != nullptr && EGifPutScreenDesc(gif, width_, height_, 8, 0, map) == GIF_OK &&
              PutLoopForever(gif);
    GifFreeMapObject(map);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCs_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const std::vector<int> order = PlaybackOrder(static_cast<int>(indexed.size()));
    // Each distinct frame is encoded once (in the order 1 ... N ... 2 most come twice): the
    // encoder starts afresh for every image, so a repeat's bytes are those of its first time.
    std::vector<std::vector<uint8_t>> encoded(indexed.size());
    for (size_t n = 0; ok && n < order.size(); ++n) {
      const size_t index = static_cast<size_t>(order[n]);
      if (!encoded[index].empty()) {
        ok = std::fwrite(encoded[index].data(), 1, encoded[index].size(), file_.Stream()) == encoded[index].size();
        continue;
      }
      const std::vector<uint8_t>& frame = indexed[index];
      output.capture = &encoded[index];
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
           EGifPutImageDesc(gif, 0, 0, width_, height_, false, nullptr) == GIF_OK;
      for (int y = 0; ok && y < height_; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(frame.data() + static_cast<size_t>(y) * width_),
                         width_) == GIF_OK;
      output.capture = nullptr;
      std::vector<uint8_t>().swap(indexed[index]);
    }
    const int writeErrno = errno;
    const int encodeError = gif->Error;
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) == GIF_OK;
    if (!ok || !closed || std::ferror(file_.Stream())) {
      error = std::ferror(file_.Stream())
                  ? FileFailure(file_.Target(), "cannot be written whole", writeErrno)
                  : file_.Shown() + ": " + GifErrorString(ok ? closeError : encodeError);
      file_.Discard();
      return false;
    }
    return true;
  }

  // The NETSCAPE2.0 block that browsers read as "repeat forever".
  static bool PutLoopForever(GifFileType* gif) {
    static const GifByteType Name[] = "NETSCAPE2.0";
    static const GifByteType Repeat[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, Name) == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, Repeat) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  }

  int delayCs_;
  int width_ = 0;
  int height_ = 0;
  StagedFile file_;
  liq_attr* attr_ = nullptr;
  liq_histogram* histogram_ = nullptr;
  liq_result* result_ = nullptr;
  std::vector<KeptFrame> frames_;
};

}  // namespace

std::unique_ptr<FrameSink> MakeGifSink(const std::string& target, int delayMs, std::string& error) {
  auto sink = std::make_unique<GifSink>(delayMs);
  if (!sink->Open(target, error)) return nullptr;
  return sink;
}
