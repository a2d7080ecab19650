// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the in-process tests of the point, option and help commands: the headless
// backend on a script, a true-colour screen, and an image pair of known colours in the
// frame store and on screen, drawn where the workspace puts it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "platform/screen/graphics_kit.h"
#include "platform/host/headless_test.h"
#include "platform/input/mouse.h"
#include "platform/screen/screen_state.h"
#include "ui/widgets.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace ui_test {

namespace fs = std::filesystem;

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Colour& c) {
  return out << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

constexpr Colour MarkerRed{255, 0, 0};

// Colours that never come out pure red, different on the two images and at every pixel.
inline Colour StartColour(int x, int y) {
  return {static_cast<uint8_t>(x * 3 + 1), static_cast<uint8_t>(y * 5 + 1), 60};
}
inline Colour EndColour(int x, int y) {
  return {90, static_cast<uint8_t>(x * 7 + 2), static_cast<uint8_t>(y * 11 + 3)};
}

inline Colour PixelAt(int x, int y) {
  const ScreenState& s = Screen();
  const uint32_t v = s.trueColor[static_cast<size_t>(y) * (s.width + 1) + x];
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// An 8.3 name of its own, so that its DOS name cannot shift while other tests fill /tmp.
inline fs::path NewTempFolder() { return fs::path(MakeTempDir()); }

inline void WriteHostFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Fresh state, the headless backend on `script`, a black screen of width x height with a
// grey status line, and the mouse driver set up as the workspace sets it.
inline void StartScreen(const std::string& script, int width = 640, int height = 480) {
  static const fs::path folder = NewTempFolder();
  App = AppState{};
  App.screenWidth = static_cast<uint16_t>(width);
  App.screenHeight = static_cast<uint16_t>(height);
  HostStartHeadlessForTest(script, folder.string());
  uint8_t bytesPerPixel = 0, status = 0;
  SetTrueColorMode(static_cast<uint16_t>(width), static_cast<uint16_t>(height), bytesPerPixel, status);
  ASSERT_EQ(status, 0);
  ClearScreen();
  FillBox(0, height - 20, width, 20, 191, 191, 191);  // the status line, as the workspace has it
  MouseReset();
  MouseSetRatio(1, 1);
  MouseSetWindow(0, 0, static_cast<uint16_t>((width - 1) * 8), static_cast<uint16_t>((height - 1) * 8));
}

// A w x h pair in the frame store and on screen, as the workspace shows it.
inline void LoadPair(int w, int h) {
  static const bool reserved = XmsReserve(4096);
  ASSERT_TRUE(reserved);
  App.imageWidth = w;
  App.imageHeight = h;
  App.frameWidth = w;
  App.frameHeight = h;
  App.frameBase = 6 * w * h;
  App.images[1].fileName = "C:\\START.BMP";
  App.images[2].fileName = "C:\\END.BMP";
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  const int top = App.toolbarHeight + 1;
  for (int image = 0; image < 2; ++image) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Colour c = image == 0 ? StartColour(x, y) : EndColour(x, y);
        row[3 * x] = c.b;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.r;
        PutPixel(image * (App.screenWidth / 2) + x, top + y, c.b, c.g, c.r);
      }
      XmsWrite(static_cast<uint32_t>(row.size()), row.data(),
               static_cast<uint32_t>(image * 3 * w * h + y * 3 * w));
    }
  }
}

inline ControlPoint Point(int16_t sx, int16_t sy, int16_t ex, int16_t ey, float st = 0.0f,
                          float et = 1.0f, int16_t radius = 20) {
  ControlPoint p;
  p.startX = sx;
  p.startY = sy;
  p.endX = ex;
  p.endY = ey;
  p.startTransl = st;
  p.endTransl = et;
  p.radius = radius;
  return p;
}

// Whether the four diagonal neighbours of screen (x, y) are marker red.
inline bool MarkedAt(int x, int y) {
  return PixelAt(x - 1, y - 1) == MarkerRed && PixelAt(x + 1, y - 1) == MarkerRed &&
         PixelAt(x - 1, y + 1) == MarkerRed && PixelAt(x + 1, y + 1) == MarkerRed;
}

// Whether the four diagonal neighbours of screen (x, y) show the image again.
inline bool UnmarkedStartAt(int x, int y) {
  const int t = App.toolbarHeight + 1;
  for (int dx : {-1, 1})
    for (int dy : {-1, 1})
      if (!(PixelAt(x + dx, y + dy) == StartColour(x + dx, y + dy - t))) return false;
  return true;
}

inline bool UnmarkedEndAt(int x, int y) {
  const int t = App.toolbarHeight + 1;
  const int half = App.screenWidth / 2;
  for (int dx : {-1, 1})
    for (int dy : {-1, 1})
      if (!(PixelAt(x + dx, y + dy) == EndColour(x + dx - half, y + dy - t))) return false;
  return true;
}

// Whether the screen shows `text` at (x, y) as DrawText draws it on a grey panel (the status
// line, a dialog): the spot is drawn anew and compared pixel by pixel.
inline bool ShowsText(const std::string& text, int x, int y) {
  const int left = x + 8, width = 8 * static_cast<int>(text.size());
  std::vector<Colour> shown;
  for (int row = y; row < y + 16; ++row)
    for (int col = left; col < left + width; ++col) shown.push_back(PixelAt(col, row));
  FillBox(left, y, width, 16, 191, 191, 191);
  DrawText(text, x, y);
  size_t i = 0;
  bool same = true;
  for (int row = y; row < y + 16; ++row)
    for (int col = left; col < left + width; ++col) same = same && PixelAt(col, row) == shown[i++];
  return same;
}

// The number of ErrorBeeps among the recorded tones.
inline int BeepCount() {
  const std::string tones = HostRecordedTones();
  int n = 0;
  for (size_t at = tones.find("1000:"); at != std::string::npos; at = tones.find("1000:", at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------
// Screen-level runs of the real program on the sample pair (FACE.BMP, CAT.BMP, 320 x 240,
// beside the program, where the first file selection opens).

// Script lines that load the sample pair through "Lade beide Bitmaps". The name field of the
// selector starts with the pattern "*.bmp", which the Backspaces clear.
inline std::string LoadSamplePair() {
  const std::string clear = "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n";
  return "click 167 12\nwait 200\n" + clear + "type FACE.BMP\nkey Enter\nwait 200\n" + clear +
         "type CAT.BMP\nkey Enter\nwait 200\n";
}

// Saves the project as D:\PUNKTE.QVX through "Speichere Projekt als", then ends the program.
inline std::string SaveProjectAndExit() {
  return "click 127 12\nwait 200\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
         "type D:PUNKTE.QVX\nkey Enter\nwait 200\nclick 15 12\nclick 290 250\n";
}

// Runs the program in a fresh folder, which takes the snapshots, with drive D: on another
// one for the saved files. The run's own folder stays on drive C:, so that the file selector
// opens in the program's folder, where the sample pair lies.
inline RunResult RunOnSamplePair(const std::string& script, std::string& snapFolder, std::string& driveD) {
  snapFolder = MakeTempDir();
  driveD = MakeTempDir();
  return RunQvelor(script, {}, {{"QVELOR_DRIVE_D", driveD}}, snapFolder);
}

// The point table of a project file: startX, startY, endX, endY, then the scaled
// translations and the radius, as the file stores them.
inline std::vector<std::array<int16_t, 7>> ProjectPoints(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::array<int16_t, 7>> points;
  if (bytes.size() < 15) return points;
  size_t at = 13;
  at += 1 + static_cast<uint8_t>(bytes[at]);
  at += 1 + static_cast<uint8_t>(bytes[at]);
  auto word = [&](size_t i) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  };
  const int count = static_cast<uint16_t>(word(at));
  at += 2;
  for (int n = 0; n < count && at + 14 <= bytes.size(); ++n, at += 14) {
    std::array<int16_t, 7> p{};
    for (int k = 0; k < 7; ++k) p[k] = word(at + 2 * k);
    points.push_back(p);
  }
  return points;
}

inline bool MarkedIn(const PngImage& image, int x, int y) {
  const Rgb red{255, 0, 0};
  return image.At(x - 1, y - 1) == red && image.At(x + 1, y - 1) == red && image.At(x - 1, y + 1) == red &&
         image.At(x + 1, y + 1) == red;
}

}  // namespace ui_test
