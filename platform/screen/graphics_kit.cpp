// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/graphics_kit.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <cstddef>

#include "platform/screen/font.h"
#include "platform/host/host.h"
#include "platform/screen/screen_state.h"

namespace {

// The kit's drawing mode, switched by XorOn and XorOff around the figures drawn over the
// screen, as a graphics kit keeps its write mode.
bool XorMode = false;

// Set while rows are written from several threads: the change count is the one thing those
// writes share, so it is bumped once at the end instead (the pool's hand-over orders the flag).
bool SharedRows = false;

struct Extent {
  int width;
  int height;
};

constexpr Extent TrueColorModes[] = {{640, 480}, {800, 600}, {1024, 768}};

uint32_t Pack(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint32_t>(blue) | static_cast<uint32_t>(green) << 8 |
         static_cast<uint32_t>(red) << 16;
}

// The surface is stored with its guard column x = width and guard row y = height; anything
// beyond that, or negative, is not there.
inline uint32_t* PixelAt(ScreenState& s, long long x, long long y) {
  if (x < 0 || y < 0 || x > s.width || y > s.height) return nullptr;
  const size_t index = static_cast<size_t>(y) * static_cast<size_t>(s.width + 1) +
                       static_cast<size_t>(x);
  return index < s.trueColor.size() ? &s.trueColor[index] : nullptr;
}

inline void Plot(ScreenState& s, long long x, long long y, uint32_t colour) {
  uint32_t* p = PixelAt(s, x, y);
  if (p != nullptr) *p = XorMode ? (*p ^ colour) : colour;
}

// Pixels x1 ... x2 of row y, clipped to the surface.
void Span(ScreenState& s, long long x1, long long x2, long long y, uint32_t colour) {
  if (y < 0 || y > s.height) return;
  x1 = std::max<long long>(x1, 0);
  x2 = std::min<long long>(x2, s.width);
  for (long long x = x1; x <= x2; ++x) Plot(s, x, y, colour);
}

// Pixels y1 ... y2 of column x, clipped to the surface.
void Column(ScreenState& s, long long x, long long y1, long long y2, uint32_t colour) {
  if (x < 0 || x > s.width) return;
  y1 = std::max<long long>(y1, 0);
  y2 = std::min<long long>(y2, s.height);
  for (long long y = y1; y <= y2; ++y) Plot(s, x, y, colour);
}

bool IsTrueColorMode(uint16_t width, uint16_t height) {
  return std::any_of(std::begin(TrueColorModes), std::end(TrueColorModes),
                     [&](const Extent& m) { return m.width == width && m.height == height; });
}

// The four (or, on the axes and diagonals, fewer distinct) mirror images of one octant point,
// each drawn once so that exclusive-or drawing cancels exactly.
void PlotCirclePoints(ScreenState& s, long long cx, long long cy, long long a, long long b,
                      uint32_t colour) {
  if (a == 0) {
    Plot(s, cx, cy + b, colour);
    Plot(s, cx, cy - b, colour);
    Plot(s, cx + b, cy, colour);
    Plot(s, cx - b, cy, colour);
    return;
  }
  Plot(s, cx + a, cy + b, colour);
  Plot(s, cx - a, cy + b, colour);
  Plot(s, cx + a, cy - b, colour);
  Plot(s, cx - a, cy - b, colour);
  if (a == b) return;
  Plot(s, cx + b, cy + a, colour);
  Plot(s, cx - b, cy + a, colour);
  Plot(s, cx + b, cy - a, colour);
  Plot(s, cx - b, cy - a, colour);
}

bool BoxMissesSurface(const ScreenState& s, long long x1, long long y1, long long x2,
                      long long y2) {
  return x2 < 0 || y2 < 0 || x1 > s.width || y1 > s.height;
}

}  // namespace

bool DetectVesa() { return HostHasDisplay(); }

void SetTrueColorMode(uint16_t width, uint16_t height, uint8_t& bytesPerPixel,
                      uint8_t& status) {
  bytesPerPixel = 4;
  if (!IsTrueColorMode(width, height)) {
    status = 1;
    return;
  }
  ResetTrueColorSurface(width, height);
  Screen().mode = ScreenMode::TrueColor;
  status = HostOpenTrueColor(width, height) ? 0 : 3;
}

void SetTextMode() {
  ScreenState& s = Screen();
  s.mode = ScreenMode::Text;
  ++s.changes;
  HostCloseToText();
}

void XorOn() { XorMode = true; }

void XorOff() { XorMode = false; }

bool XorDrawing() { return XorMode; }

void PutPixel(int x, int y, uint8_t blue, uint8_t green, uint8_t red) {
  ScreenState& s = Screen();
  Plot(s, x, y, Pack(blue, green, red));
  ++s.changes;
}

void GetPixel(int x, int y, uint8_t& blue, uint8_t& green, uint8_t& red) {
  const uint32_t* p = PixelAt(Screen(), x, y);
  const uint32_t v = p != nullptr ? *p : 0u;
  blue = static_cast<uint8_t>(v);
  green = static_cast<uint8_t>(v >> 8);
  red = static_cast<uint8_t>(v >> 16);
}

void HLine(int x, int y, int n, uint8_t blue, uint8_t green, uint8_t red) {
  if (n <= 0) return;
  ScreenState& s = Screen();
  Span(s, x, static_cast<long long>(x) + n - 1, y, Pack(blue, green, red));
  ++s.changes;
}

void VLine(int x, int y, int n, uint8_t blue, uint8_t green, uint8_t red) {
  if (n <= 0) return;
  ScreenState& s = Screen();
  Column(s, x, y, static_cast<long long>(y) + n - 1, Pack(blue, green, red));
  ++s.changes;
}

void Line(int x1, int y1, int x2, int y2, uint8_t blue, uint8_t green, uint8_t red) {
  ScreenState& s = Screen();
  ++s.changes;
  if (BoxMissesSurface(s, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                       std::max(y1, y2)))
    return;
  // Always walked from the same end, so that a line and its reverse cover the same pixels.
  if (x1 > x2 || (x1 == x2 && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const uint32_t colour = Pack(blue, green, red);
  const long long dx = static_cast<long long>(x2) - x1;
  const long long dy = y2 >= y1 ? static_cast<long long>(y2) - y1 : static_cast<long long>(y1) - y2;
  const int stepY = y2 >= y1 ? 1 : -1;
  long long x = x1;
  long long y = y1;
  long long error = dx - dy;
  for (;;) {
    Plot(s, x, y, colour);
    if (x == x2 && y == y2) break;
    const long long twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      ++x;
    }
    if (twice < dx) {
      error += dx;
      y += stepY;
    }
  }
}

void Rectangle(int x, int y, int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
  ScreenState& s = Screen();
  ++s.changes;
  long long left = x;
  long long top = y;
  long long right = left + w;
  long long bottom = top + h;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const uint32_t colour = Pack(blue, green, red);
  Span(s, left, right, top, colour);
  if (bottom == top) return;
  Span(s, left, right, bottom, colour);
  Column(s, left, top + 1, bottom - 1, colour);
  if (right != left) Column(s, right, top + 1, bottom - 1, colour);
}

void Circle(int x, int y, int r, uint8_t blue, uint8_t green, uint8_t red) {
  ScreenState& s = Screen();
  ++s.changes;
  if (r < 0) return;
  const long long cx = x;
  const long long cy = y;
  const uint32_t colour = Pack(blue, green, red);
  if (r == 0) {
    Plot(s, cx, cy, colour);
    return;
  }
  if (BoxMissesSurface(s, cx - r, cy - r, cx + r, cy + r)) return;
  long long a = 0;
  long long b = r;
  long long decision = 1 - static_cast<long long>(r);
  while (a <= b) {
    PlotCirclePoints(s, cx, cy, a, b, colour);
    if (decision < 0) {
      decision += 2 * a + 3;
    } else {
      decision += 2 * (a - b) + 5;
      --b;
    }
    ++a;
  }
}

void FillBox(int x, int y, int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
  if (w <= 0 || h <= 0) return;
  ScreenState& s = Screen();
  const uint32_t colour = Pack(blue, green, red);
  const long long top = std::max<long long>(y, 0);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + h - 1, s.height);
  for (long long row = top; row <= bottom; ++row)
    Span(s, x, static_cast<long long>(x) + w - 1, row, colour);
  ++s.changes;
}

namespace {

// count pixels of blue, green, red and a fourth byte, copied with the fourth byte cleared, four
// at a time in the unit's 16-byte lanes.
void CopyMasked(const uint8_t* in, uint8_t* out, size_t count) {
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_and_si128(v, colour));
  }
  for (; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, in + 4 * i, 4);
    v &= 0xFFFFFFu;
    std::memcpy(out + 4 * i, &v, 4);
  }
}

// The part of columns x ... x + w - 1 of row y that lies on the surface (guard column and
// row included): one check for a whole row instead of one a pixel. False when none does.
bool RowOnSurface(const ScreenState& s, long long x, long long y, long long w, long long& first,
                  long long& last) {
  if (y < 0 || y > s.height) return false;
  first = std::max<long long>(x, 0);
  last = std::min<long long>(x + w - 1, s.width);
  const size_t end = static_cast<size_t>(y) * static_cast<size_t>(s.width + 1) + static_cast<size_t>(last);
  return first <= last && end < s.trueColor.size();
}

}  // namespace

void ReadScreenBlock(int x, int y, int w, int h, void* buffer) {
  if (w <= 0 || h <= 0 || buffer == nullptr) return;
  ScreenState& s = Screen();
  auto* out = static_cast<uint8_t*>(buffer);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (long long row = 0; row < h; ++row, out += rowBytes) {
    long long first = 0, last = -1;
    if (!RowOnSurface(s, x, y + row, w, first, last)) {
      std::memset(out, 0, rowBytes);
      continue;
    }
    // Pixels off the surface read as black.
    std::memset(out, 0, static_cast<size_t>(first - x) * 4);
    std::memset(out + static_cast<size_t>(last - x + 1) * 4, 0, static_cast<size_t>(x + w - 1 - last) * 4);
    const uint32_t* p = &s.trueColor[static_cast<size_t>(y + row) * static_cast<size_t>(s.width + 1) +
                                     static_cast<size_t>(first)];
    uint8_t* o = out + static_cast<size_t>(first - x) * 4;
    CopyMasked(reinterpret_cast<const uint8_t*>(p), o, static_cast<size_t>(last - first + 1));
  }
}

void WriteScreenBlock(int x, int y, int w, int h, const void* buffer) {
  if (w <= 0 || h <= 0 || buffer == nullptr) return;
  ScreenState& s = Screen();
  const auto* in = static_cast<const uint8_t*>(buffer);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (long long row = 0; row < h; ++row, in += rowBytes) {
    long long first = 0, last = -1;
    if (!RowOnSurface(s, x, y + row, w, first, last)) continue;
    uint32_t* p = &s.trueColor[static_cast<size_t>(y + row) * static_cast<size_t>(s.width + 1) +
                               static_cast<size_t>(first)];
    // The fourth byte of each pixel is not a colour.
    CopyMasked(in + static_cast<size_t>(first - x) * 4, reinterpret_cast<uint8_t*>(p), static_cast<size_t>(last - first + 1));
  }
  if (!SharedRows) ++s.changes;
}

void BeginSharedRows() { SharedRows = true; }

void EndSharedRows() {
  SharedRows = false;
  ++Screen().changes;
}

void DrawChar(int x, int y, uint8_t code, uint8_t size, uint8_t blue, uint8_t green,
              uint8_t red) {
  ScreenState& s = Screen();
  const uint32_t colour = Pack(blue, green, red);
  const uint8_t* glyph = TallGlyph(code);
  const long long scale = static_cast<long long>(size) + 1;
  for (int row = 0; row < TallGlyphRows; ++row) {
    for (int col = 0; col < GlyphWidth; ++col) {
      if ((glyph[row] & (0x80 >> col)) == 0) continue;
      const long long left = x + col * scale;
      const long long top = y + row * scale;
      for (long long dy = 0; dy < scale; ++dy) Span(s, left, left + scale - 1, top + dy, colour);
    }
  }
  ++s.changes;
}

void ClearScreen() {
  ScreenState& s = Screen();
  std::fill(s.trueColor.begin(), s.trueColor.end(), 0u);
  ++s.changes;
}
