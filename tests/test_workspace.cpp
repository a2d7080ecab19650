// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/toolbar_buttons.h"
#include "app/toolbar.h"
#include "platform/screen/screen_state.h"
#include "platform/screen/vga_screen.h"
#include "tests/app_screen_helpers.h"

using namespace apptest;

namespace {

// Checks the work screen pixel by pixel, in two ways. The first test runs the real program, has it
// save a PNG snapshot, and passes that to the Expect helpers for the layout, the title and the
// buttons. The other tests work in-process: they call StartWorkScreen, fill the shared App state
// (and, for images, the frame store), call BuildWorkspace and read the result through LivePixel.
// That order matters, because BuildWorkspace draws from what App and the store hold at that
// moment.
const Rgb Black{0, 0, 0}, Face{191, 191, 191}, WorkArea{240, 255, 255}, Light{255, 255, 255}, Dark{100, 100, 100};
const Rgb Red{255, 0, 0}, TitleText{0, 0, 128}, TitleHalo{128, 128, 196};

struct Probe {
  const char* what;
  int x, y;  // negative: counted from the right or bottom edge (-1 is the last column or row)
  Rgb colour;
};

// From the top: toolbar in rows 0 to 27, its black edge in row 28, work area from row 29. The
// status edge is 20 rows above the bottom end, so row 460 on a 480-row screen. Counting from the
// far edges lets one table serve both screen sizes.
const Probe LayoutProbes[] = {
    {"toolbar strip, left", 0, 0, Face},
    {"toolbar strip, right", -1, 0, Face},
    {"toolbar strip, above the edge", -1, 27, Face},
    {"between buttons 3 and 4", 92, 13, Face},
    {"toolbar edge, left", 0, 28, Black},
    {"toolbar edge, right", -1, 28, Black},
    {"work area, top left", 0, 29, WorkArea},
    {"work area, middle", -320, 200, WorkArea},
    {"work area, bottom right", -1, -21, WorkArea},
    {"status edge, left", 0, -20, Black},
    {"status edge, right", -1, -20, Black},
    {"status line, left", 0, -19, Face},
    {"status line, bottom right", -1, -1, Face},
};

// With size 640, -1 gives 639 and -320 gives 320; zero and positive values pass through.
int At(int v, int size) { return v < 0 ? size + v : v; }

void ExpectLayout(const PngImage& png) {
  for (const Probe& p : LayoutProbes) {
    EXPECT_EQ(png.At(At(p.x, png.width), At(p.y, png.height)), p.colour) << p.what << " at " << png.width;
  }
}

// The first pixel of the icon in scan order, where neither state draws a shadow over it.
void FirstIconPixel(int k, int& row, int& column) {
  // The reference parameters are the loop counters, so the early return leaves them on the pixel
  // found. For an icon without ink both would end at IconEdge, which is no valid position.
  for (row = 0; row < IconEdge; ++row) {
    for (column = 0; column < IconEdge; ++column) {
      if (IconPixel(k, row, column) != 0) return;
    }
  }
}

Rgb IconInk(int k, int row, int column, bool washedOut) {
  IconRgb c = IconColour(IconPixel(k, row, column));
  if (!washedOut) return Rgb{c.red, c.green, c.blue};
  // Halfway between the mean of the channels and white: (sum / 3 + 255) / 2 in one integer
  // division. Black gives 765 / 6 = 127, pure red 1020 / 6 = 170, and white stays 255.
  const auto g = static_cast<uint8_t>((c.red + c.green + c.blue + 765) / 6);
  return Rgb{g, g, g};
}

// A position where the shadow at offset a shows: an icon pixel whose neighbour down and right
// by a - 5 is transparent.
bool ShadowSpot(int k, int a, int& x, int& y) {
  // The icon itself is drawn at offset 5, so d is how far the shadow is shifted from it. Offset 6
  // gives d = 1, and an icon pixel at row 0, column 2 casts its shadow at (8, 7) from the button's
  // left edge and the screen's top.
  const int d = a - 5;
  for (int row = 0; row < IconEdge; ++row) {
    for (int column = 0; column < IconEdge; ++column) {
      if (IconPixel(k, row, column) != 0 && IconPixel(k, row + d, column + d) == 0) {
        x = a + column;
        y = a + row + 1;
        return true;
      }
    }
  }
  return false;
}

// Button k as drawn in state 0 (normal) or 3 (unavailable).
void ExpectButton(const PngImage& png, int k, int state) {
  const int bx = App.buttonX[k];
  const std::string name = "button " + std::to_string(k) + " in state " + std::to_string(state);
  EXPECT_EQ(png.At(bx, 1), Light) << name;
  EXPECT_EQ(png.At(bx + 1, 24), Light) << name;
  EXPECT_EQ(png.At(bx + 25, 2), Dark) << name;
  EXPECT_EQ(png.At(bx + 1, 26), Dark) << name;
  EXPECT_EQ(png.At(bx + 1, 25), Dark) << name;
  EXPECT_EQ(png.At(bx + 3, 3), Face) << name;
  int row = 0, column = 0;
  FirstIconPixel(k, row, column);
  // The extra 1 in y is there because the button's top row is screen row 1, while bx is already
  // its left column.
  EXPECT_EQ(png.At(bx + 5 + column, 5 + row + 1), IconInk(k, row, column, state == 3)) << name;
  int sx = 0, sy = 0;
  // A failed ASSERT leaves only this helper; the caller goes on with the next button.
  ASSERT_TRUE(ShadowSpot(k, 6, sx, sy)) << name;
  EXPECT_EQ(png.At(bx + sx, sy), state == 0 ? (Rgb{128, 128, 128}) : Face) << name << " shadow";
}

void ExpectTitle(const PngImage& png) {
  const std::string title = "Quintavelorn 1.2";
  bool halo = false;
  for (int k = 0; k < 16; ++k) {
    bool text = false;
    for (int y = 6; y < 24; ++y) {
      // Cells are 10 pixels apart and the glyph takes the inner 8 x 16. The scan covers a border
      // of one pixel around it, so text shifted by one pixel is caught as outside its cell.
      for (int x = 434 + 10 * k; x < 444 + 10 * k; ++x) {
        const Rgb p = png.At(x, y);
        bool inCell = x >= 435 + 10 * k && x < 443 + 10 * k && y >= 7 && y < 23;
        if (p == TitleText) {
          EXPECT_TRUE(inCell) << "title text outside its cell at " << x << ", " << y;
          text = true;
        }
        halo = halo || p == TitleHalo;
      }
    }
    // The blank at k = 12 must have no text pixel, and every other character at least one.
    EXPECT_EQ(text, title[k] != ' ') << "character " << k + 1 << " of the title";
  }
  EXPECT_TRUE(halo);
}

}  // namespace

TEST(WorkScreen, ProgramDrawsItAtBothSizes) {
  struct Case {
    std::vector<std::string> args;
    int width, height;
  };
  const Case cases[] = {{{}, 640, 480}, {{"800x600"}, 800, 600}};
  for (const Case& c : cases) {
    std::string dir = MakeTempDir();
    RunQvelor("snap work.png\n", c.args, {}, dir);
    PngImage png;
    ASSERT_TRUE(ReadPng(dir + "/work.png", png));
    // The size is asserted first, since the probes counted from the far edges depend on it.
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    ExpectLayout(png);
    ExpectTitle(png);
    // A fresh program offers only exit, new project, loading a project or images, and help.
    for (int k = 1; k <= 15; ++k) {
      bool available = k == 1 || k == 2 || k == 3 || k == 6 || k == 15;
      ExpectButton(png, k, available ? 0 : 3);
    }
  }
}

TEST(WorkScreen, ImagesAndMarkersSitInTheirHalves) {
  struct Case {
    int width, height;
  };
  const Case sizes[] = {{640, 480}, {800, 600}};
  constexpr int W = 8, H = 6;
  for (const Case& size : sizes) {
    StartWorkScreen("", size.width, size.height);
    EnsureStoreReserved();
    // Two images of 48 pixels back to back, 3 bytes a pixel. The index i runs to 95, so blue and
    // green never wrap and differ at every pixel, while red tells the images apart.
    std::vector<uint8_t> pixels(2 * W * H * 3);
    for (int i = 0; i < 2 * W * H; ++i) {
      pixels[3 * i] = static_cast<uint8_t>(i);           // blue
      pixels[3 * i + 1] = static_cast<uint8_t>(200 - i);  // green
      pixels[3 * i + 2] = static_cast<uint8_t>(i < W * H ? 10 : 90);
    }
    ASSERT_TRUE(XmsWrite(static_cast<uint32_t>(pixels.size()), pixels.data(), 0));
    App.imageWidth = W;
    App.imageHeight = H;
    for (int slot = 1; slot <= 2; ++slot) {
      App.images[slot].fileName = slot == 1 ? "C:\\A.BMP" : "C:\\B.BMP";
      App.images[slot].bmp.Width = W;
      App.images[slot].bmp.Height = H;
    }
    App.pointCount = 1;
    App.points[1] = ControlPoint{0, 0, 3, 2, 0.0f, 1.0f, 20};
    BuildWorkspace();

    const int half = size.width / 2;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        // s and e are the pixel's indices in the buffer filled above. The end image's first pixel
        // has e = 48 and so must show as (90, 152, 48).
        const int s = y * W + x, e = W * H + s;
        // The end point (3, 2) has its marker corners one pixel away diagonally, at columns 2 and
        // 4 of rows 1 and 3.
        const bool marker = (y == 1 || y == 3) && (x == 2 || x == 4);
        // The start point's markers at (1, 28) and (1, 30) cover image pixel (1, 1).
        if (!(x == 1 && y == 1)) {
          EXPECT_EQ(LivePixel(x, 29 + y), (Rgb{10, static_cast<uint8_t>(200 - s), static_cast<uint8_t>(s)}))
              << "start image " << x << ", " << y;
        }
        if (!marker) {
          EXPECT_EQ(LivePixel(half + x, 29 + y), (Rgb{90, static_cast<uint8_t>(200 - e), static_cast<uint8_t>(e)}))
              << "end image " << x << ", " << y;
        }
      }
    }
    // Point (0, 0): the left markers at x = -1 stay off the screen, the right ones are at x = 1.
    EXPECT_EQ(LivePixel(1, 28), Red);
    EXPECT_EQ(LivePixel(1, 30), Red);
    EXPECT_EQ(LivePixel(0, 28), Black);
    // A marker pixel at x = -1 that wrapped to the end of its own row would show up here and in
    // the next check.
    EXPECT_EQ(LivePixel(size.width - 1, 28), Black);
    EXPECT_EQ(LivePixel(size.width - 1, 30), WorkArea);
    // End position (3, 2): the corners around screen pixel (half + 3, 31), the centre untouched.
    for (int dx : {-1, 1}) {
      for (int dy : {0, 2}) EXPECT_EQ(LivePixel(half + 3 + dx, 30 + dy), Red) << dx << ", " << dy;
    }
    EXPECT_EQ(LivePixel(half + W, 29), WorkArea);
    EXPECT_EQ(LivePixel(W, 29), WorkArea);
  }
}

TEST(WorkScreen, ImageWiderThanItsHalfStopsAtTheScreenEdge) {
  StartWorkScreen("");
  EnsureStoreReserved();
  constexpr int W = 640, H = 2;
  std::vector<uint8_t> pixels(2 * W * H * 3, 0);
  // Only columns 0 to 319 fit in the right half. The colour changes at column 319, so screen
  // column 639 proves that the last visible column is the right one. Slot 1 keeps zeros, which
  // would show black if it were drawn.
  for (int x = 0; x < W; ++x) pixels[(W * H + x) * 3 + 2] = static_cast<uint8_t>(x < 319 ? 50 : 200);
  ASSERT_TRUE(XmsWrite(static_cast<uint32_t>(pixels.size()), pixels.data(), 0));
  App.imageWidth = W;
  App.imageHeight = H;
  App.images[2].fileName = "C:\\WIDE.BMP";
  App.images[2].bmp.Height = H;
  BuildWorkspace();
  EXPECT_EQ(LivePixel(319, 29), WorkArea);  // slot 1 is empty
  EXPECT_EQ(LivePixel(320, 29), (Rgb{50, 0, 0}));
  EXPECT_EQ(LivePixel(639, 29), (Rgb{200, 0, 0}));
  // The image is two rows high and fills rows 29 and 30, so row 31 is the first below it.
  EXPECT_EQ(LivePixel(639, 31), WorkArea);
}

TEST(WorkScreen, RebuildAfterTheSelectionScreenSetsTrueColourAgain) {
  StartWorkScreen("");
  SetVideoMode(0x13);
  // Without this check the later one for true colour could pass although the mode had never
  // changed.
  ASSERT_EQ(Screen().mode, ScreenMode::Vga);
  App.videoModeNeeded = true;
  App.redrawRequested = true;
  BuildWorkspace();
  EXPECT_EQ(Screen().mode, ScreenMode::TrueColor);
  EXPECT_FALSE(App.videoModeNeeded);
  EXPECT_FALSE(App.redrawRequested);
  // The mode alone does not prove a redraw; these two pixels show that the work area and the
  // toolbar edge were painted again.
  EXPECT_EQ(LivePixel(100, 100), WorkArea);
  EXPECT_EQ(LivePixel(100, 28), Black);
}
