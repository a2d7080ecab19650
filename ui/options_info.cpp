// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/options_info.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/app_state.h"
#include "files/frame_store.h"
#include "lang/texts.h"
#include "morph/real48.h"
#include "platform/input/keyboard_sound.h"
#include "platform/screen/vga_screen.h"
#include "ui/widgets.h"

namespace {

// Both boxes stand in the middle of the screen at either size: offsets from its centre.
namespace OptionsLayout {
constexpr ScreenBox Panel{-180, -50, 360, 100};
constexpr ScreenPoint Heading{-32, -45};
constexpr ScreenBox Question{-170, -10, 340, 50};  // every question, drawn over the panel
}  // namespace OptionsLayout

namespace InfoLayout {
constexpr ScreenBox Panel{-105, -35, 210, 70};
constexpr ScreenPoint Heading{-22, -31};
constexpr ScreenPoint RoomLine{-100, 0};
constexpr ScreenPoint CountLine{-100, 16};
}  // namespace InfoLayout

void DrawPanel(const ScreenBox& offset) {
  const ScreenBox panel = FromCentre(offset);
  DrawButton(" ", panel.x, panel.y, panel.w, panel.h);
}

void DrawLine(const std::string& text, const ScreenPoint& offset) {
  const ScreenPoint at = FromCentre(offset);
  DrawText(text, at.x, at.y);
}

int16_t AskOption(const std::string& prompt, int shown) {
  const ScreenBox box = FromCentre(OptionsLayout::Question);
  return AskNumber(prompt + IntToStr(shown) + "]", box.x, box.y, box.w, box.h, static_cast<int16_t>(shown));
}

// The blends are shown in thousandths; a value from a file that no prompt can show is shown
// at the nearest end of the 16-bit range, which the question then refuses.
int ThousandthsOf(Real value) {
  // NaN would come through std::clamp unchanged and give std::lround no defined result.
  if (std::isnan(value)) return 0;
  const Real shown = std::clamp<Real>(1000.0L * value, -32768.0L, 32767.0L);
  return static_cast<int>(std::lround(static_cast<double>(shown)));
}

// Esc answers with the number shown. The option as Options found it is kept whatever it is
// (a project file may bring a divisor larger than this pair), so that Esc on every question
// changes nothing; any other number outside the range, a rejected one that Esc answers with
// included, is asked again.
void AskFrameCount() {
  const int found = App.frameCount;
  int v = found;
  do {
    v = AskOption(Text(TextId::AskFrameCount), v);
  } while (v != found && (v < 3 || v > 100));
  App.frameCount = static_cast<uint8_t>(v);
}

void AskDivisor() {
  const int found = App.displayScale;
  int v = found;
  do {
    v = AskOption(Text(TextId::AskDivisor), v);
  } while (v != found && !DivisorAccepted(v, App.imageWidth, App.imageHeight));
  App.displayScale = static_cast<uint8_t>(v);
}

// A blend is a real of the engine, held as the project file gives it back: rounded to the
// 6-byte format. Unrounded, Esc on a blend read from a file would count as a change and throw
// the computed frames away.
Real BlendOf(int thousandths) { return StoreReal(thousandths / 1000.0L); }

bool StartBlendAccepted(Real v) { return v >= 0 && v < 1; }
bool EndBlendAccepted(Real v) { return v > 0 && v <= 1; }

// One blend question, asked until its answer is accepted or is the blend Options found (the
// number that blend shows), which is then kept exactly. True when that blend was kept.
bool AskBlend(TextId prompt, Real& blend, Real found, bool (*accepted)(Real)) {
  bool kept = false;
  do {
    const int n = AskOption(Text(prompt), ThousandthsOf(blend));
    kept = n == ThousandthsOf(found);
    blend = kept ? found : BlendOf(n);
  } while (!kept && !accepted(blend));
  return kept;
}

void AskBlendWindow() {
  const Real startFound = App.startBlend, endFound = App.endBlend;
  bool bothKept = false;
  do {
    const bool startKept = AskBlend(TextId::AskStartBlend, App.startBlend, startFound, StartBlendAccepted);
    const bool endKept = AskBlend(TextId::AskEndBlend, App.endBlend, endFound, EndBlendAccepted);
    bothKept = startKept && endKept;
  } while (!bothKept && !(App.endBlend > App.startBlend));
}

// A key is taken and thrown away; a click, or a key that came with one, lets the box go once
// the left button is up again.
void AwaitDismissal() {
  if (TrackPointerUntilKeyOrPress() == KeyOrPress::Key) {
    uint8_t scanCode = 0;
    ReadKey(scanCode);
  }
  while (App.leftButton) ReadMouse();
}

}  // namespace

bool DivisorAccepted(int32_t divisor, int32_t imageWidth, int32_t imageHeight) {
  if (divisor < 1 || divisor > 255) return false;
  if (imageWidth <= 0 || imageHeight <= 0) return true;
  return divisor <= imageWidth && divisor <= imageHeight;
}

int32_t FrameCapacity(int64_t xmsKb, int32_t imageWidth, int32_t imageHeight,
                      int32_t frameWidth, int32_t frameHeight) {
  return StoreFrameCapacity(xmsKb, imageWidth, imageHeight, frameWidth, frameHeight);
}

void OptionsCommand() {
  const uint8_t frameCount = App.frameCount;
  const uint8_t displayScale = App.displayScale;
  const Real startBlend = App.startBlend;
  const Real endBlend = App.endBlend;

  DrawPanel(OptionsLayout::Panel);
  DrawLine(Text(TextId::OptionsTitle), OptionsLayout::Heading);
  AskFrameCount();
  AskDivisor();
  AskBlendWindow();

  App.redrawRequested = true;
  App.projectModified = true;
  if (App.frameCount != frameCount || App.displayScale != displayScale ||
      App.startBlend != startBlend || App.endBlend != endBlend)
    App.framesComputed = false;
}

void InfoCommand() {
  DrawPanel(InfoLayout::Panel);
  DrawLine(Text(TextId::InfoTitle), InfoLayout::Heading);
  DrawLine(Text(TextId::InfoRoom), InfoLayout::RoomLine);
  const int32_t n = FrameCapacity(App.xmsKb, App.imageWidth, App.imageHeight, App.frameWidth,
                                  App.frameHeight);
  DrawLine(Text(TextId::InfoCountBefore) + IntToStr(n) + Text(TextId::InfoCountAfter), InfoLayout::CountLine);
  AwaitDismissal();
  App.redrawRequested = true;
  HidePointer();
}
