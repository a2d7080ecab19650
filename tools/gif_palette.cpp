// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/gif_palette.h"

#include <libimagequant.h>

#include <memory>

namespace {

// The quantizer's own default for 8-bit pictures (about 1 / 2.2).
constexpr double SrgbGamma = 0.45455;

// One deleter serves all three handle types by overload, so each early return in MakePalette frees
// whatever was made up to then.
struct QuantizerDeleter {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
  void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

}  // namespace

// With 5 bits a channel the shift is 3 and there are 32768 boxes; each further bit makes eight
// times as many.
ColourHistogram::ColourHistogram(int bitsPerChannel)
    : bits_(bitsPerChannel), shift_(8 - bitsPerChannel), boxes_(size_t{1} << (3 * bitsPerChannel)) {}

void ColourHistogram::AddRgb(const uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 3) Add(pixels[0], pixels[1], pixels[2]);
}

bool ColourHistogram::MakePalette(int maxColours, int speed, GifPalette& palette) const {
  std::vector<liq_histogram_entry> entries;
  for (const Box& box : boxes_) {
    // Skipping empty boxes also keeps mean from dividing by zero.
    if (box.count == 0) continue;
    // Adding half the count rounds to the nearest level: a sum of 11 over 4 pixels gives 13 / 4 =
    // 3, where plain division gives 2. The mean cannot pass 255, as no level does.
    const uint64_t half = box.count / 2;
    const auto mean = [&](uint64_t sum) { return static_cast<unsigned char>((sum + half) / box.count); };
    entries.push_back({{mean(box.red), mean(box.green), mean(box.blue), 255}, box.count});
  }
  if (entries.empty()) return false;
  const std::unique_ptr<liq_attr, QuantizerDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK || liq_set_speed(attr.get(), speed) != LIQ_OK)
    return false;
  const std::unique_ptr<liq_histogram, QuantizerDeleter> histogram(liq_histogram_create(attr.get()));
  if (!histogram || liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(),
                                             static_cast<int>(entries.size()), SrgbGamma) != LIQ_OK)
    return false;
  liq_result* made = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &made) != LIQ_OK) return false;
  const std::unique_ptr<liq_result, QuantizerDeleter> result(made);
  // The palette belongs to result and goes with it, so its colours are copied out before the
  // method returns.
  const liq_palette* colours = liq_get_palette(result.get());
  palette.count = static_cast<int>(colours->count);
  for (int i = 0; i < palette.count; ++i) {
    palette.rgb[3 * i] = colours->entries[i].r;
    palette.rgb[3 * i + 1] = colours->entries[i].g;
    palette.rgb[3 * i + 2] = colours->entries[i].b;
  }
  return palette.count > 0;
}
