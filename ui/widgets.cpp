// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets.h"

#include <algorithm>

#include "app/app_state.h"
#include "lang/texts.h"
#include "platform/input/bios_keys.h"
#include "platform/screen/graphics_kit.h"
#include "platform/input/keyboard_sound.h"
#include "platform/input/mouse.h"

namespace {

constexpr size_t MaxStringLength = 255;
constexpr uint8_t FaceGrey = 191;
constexpr uint8_t ShadowGrey = 100;


std::string Clipped(const std::string& text) { return text.substr(0, std::min(text.size(), MaxStringLength)); }

int TextLength(const std::string& text) { return static_cast<int>(std::min(text.size(), MaxStringLength)); }

// The arrow's four lines; drawn twice at one place it leaves the screen as it was.
void DrawArrow(int px, int py) {
  XorOn();
  Line(px, py, px, py + 9, 255, 255, 255);
  Line(px, py, px + 6, py + 6, 255, 255, 255);
  Line(px + 2, py + 8, px + 4, py + 12, 255, 255, 255);
  Line(px + 4, py + 7, px + 6, py + 11, 255, 255, 255);
  XorOff();
}

void DrawRaisedBox(int x, int y, int w, int h) {
  FillBox(x, y, w, h, FaceGrey, FaceGrey, FaceGrey);
  HLine(x + 1, y + 1, w - 2, 255, 255, 255);
  VLine(x + 1, y + 1, h - 2, 255, 255, 255);
  HLine(x + 1, y + h - 2, w - 2, ShadowGrey, ShadowGrey, ShadowGrey);
  VLine(x + w - 2, y + 1, h - 2, ShadowGrey, ShadowGrey, ShadowGrey);
}

// An entry dialog's parts, placed from its top-left corner; the buttons' x from its right edge.
namespace EntryLayout {
constexpr int TitleTop = 2;
constexpr ScreenPoint FieldFrame{10, 24};  // the black outline; the white inside starts a pixel in
constexpr int FieldFrameHeight = 20;
constexpr ScreenPoint TextOrigin{11, 26};
constexpr ScreenBox OkButton{-120, 25, 38, 18};
constexpr ScreenBox CancelButton{-70, 25, 60, 18};
}  // namespace EntryLayout

// What one entry dialog needs to know besides its buffer.
struct EntryDialog {
  int x, y, w, h;
  int fieldWidth;  // the white interior of the entry field

  ScreenBox Button(const ScreenBox& fromRight) const {
    return {x + w + fromRight.x, y + fromRight.y, fromRight.w, fromRight.h};
  }
};

void DrawButtonIn(const std::string& caption, const ScreenBox& b) { DrawButton(caption, b.x, b.y, b.w, b.h); }

void DrawEntryDialog(const std::string& title, const EntryDialog& d) {
  using namespace EntryLayout;
  DrawRaisedBox(d.x, d.y, d.w, d.h);
  DrawText(title, d.x + d.w / 2 - 4 * TextLength(title) - 8, d.y + TitleTop);
  Rectangle(d.x + FieldFrame.x, d.y + FieldFrame.y, d.fieldWidth + 1, FieldFrameHeight, 0, 0, 0);
  DrawButtonIn(Text(TextId::EntryOk), d.Button(OkButton));
  DrawButtonIn(Text(TextId::EntryCancel), d.Button(CancelButton));
}

void ShowEntry(const std::string& buffer, const EntryDialog& d) {
  using namespace EntryLayout;
  FillBox(d.x + FieldFrame.x + 1, d.y + FieldFrame.y + 1, d.fieldWidth, FieldFrameHeight - 1, 255, 255, 255);
  DrawText(buffer, d.x + TextOrigin.x, d.y + TextOrigin.y);
}

void SwallowKeyTypedAhead() {
  if (KeyPressed()) {
    uint8_t scan = 0;
    ReadKey(scan);
  }
}

// One reading of the work screen's mouse: the arrow follows it, and only the left button counts.
bool TrackLeftPress() {
  TrackPointer();
  return App.leftButton;
}

// Waits for a key or a press of the left button; true for a key. A press is followed until
// its release without moving the stored pointer position, which is where the click counts.
// A key that arrives while the button is held waits for the next round, so a click is never
// taken for a key.
bool WaitForKeyOrClick() {
  const bool key = TrackPointerUntilKeyOrPress() == KeyOrPress::Key;
  if (!key) {
    while (MouseLeftPressed()) {
    }
  }
  HidePointer();
  return key;
}

uint8_t TakeKey() {
  uint8_t scan = 0;
  App.lastKey = ReadKey(scan);
  return App.lastKey;
}

enum class ClickTarget { Ok, Cancel, Elsewhere };

// Only the inside of a button counts; its outline does not.
ClickTarget ClickedButton(const EntryDialog& d) {
  const int px = App.pointerX;
  const int py = App.pointerY;
  if (d.Button(EntryLayout::OkButton).HoldsStrictly(px, py)) return ClickTarget::Ok;
  if (d.Button(EntryLayout::CancelButton).HoldsStrictly(px, py)) return ClickTarget::Cancel;
  return ClickTarget::Elsewhere;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool IsNameCharacter(uint8_t c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

int16_t DecimalValue(const std::string& digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return static_cast<int16_t>(value);
}

enum class EntryEnd { Accepted, Cancelled };

// The loop both input dialogs share: Backspace, Enter and Esc, the characters `accepts` takes
// while the buffer holds fewer than `capacity`, and clicks strictly inside "Ok" or "Cancel".
// Any other key or click beeps; a character typed into a full buffer is ignored silently.
EntryEnd RunEntry(const EntryDialog& d, std::string& buffer, size_t capacity, bool (*accepts)(uint8_t)) {
  while (true) {
    ShowEntry(buffer, d);
    if (WaitForKeyOrClick()) {
      const uint8_t c = TakeKey();
      if (c == BiosChar::Backspace) {
        if (!buffer.empty()) buffer.pop_back();
      } else if (c == BiosChar::Enter) {
        if (!buffer.empty()) return EntryEnd::Accepted;
      } else if (c == BiosChar::Esc) {
        return EntryEnd::Cancelled;
      } else if (accepts(c)) {
        if (buffer.size() < capacity) buffer.push_back(static_cast<char>(c));
      } else {
        ErrorBeep();
      }
      continue;
    }
    const ClickTarget target = ClickedButton(d);
    if (target == ClickTarget::Ok && !buffer.empty()) return EntryEnd::Accepted;
    if (target == ClickTarget::Cancel) return EntryEnd::Cancelled;
    ErrorBeep();
  }
}

}  // namespace

KeyOrPress TrackPointerUntilKeyOrPress() {
  ShowPointer();
  return AwaitKeyOrPress(App.leftButton, TrackLeftPress);
}

void ErrorBeep() {
  Tone(1000);
  Delay(60);
  Tone(666);
  Delay(60);
  NoTone();
}

void DrawText(const std::string& text, int x, int y) {
  std::string s = Clipped(text);
  for (size_t i = 1; i <= s.size(); ++i) {
    DrawChar(x + 8 * static_cast<int>(i), y, static_cast<uint8_t>(s[i - 1]), 0, 0, 0, 0);
  }
}

void DrawButton(const std::string& caption, int x, int y, int w, int h) {
  DrawRaisedBox(x, y, w, h);
  DrawText(caption, x + w / 2 - 4 * TextLength(caption) - 8, y + h / 2 - 8);
}

void ShowStatus(const std::string& text) {
  using namespace StatusLayout;
  FillBox(0, App.screenHeight - WipeHeight, 8 * App.statusLength + WipeMargin, WipeHeight, FaceGrey, FaceGrey,
          FaceGrey);
  DrawText(text, TextLeft, App.screenHeight - TextRise);
  App.statusLength = static_cast<uint16_t>(TextLength(text));
}

ScreenPoint FromCentre(ScreenPoint offset) {
  return {App.screenWidth / 2 + offset.x, App.screenHeight / 2 + offset.y};
}

ScreenBox FromCentre(ScreenBox offset) {
  const ScreenPoint corner = FromCentre(ScreenPoint{offset.x, offset.y});
  return {corner.x, corner.y, offset.w, offset.h};
}

void ReadMouse() {
  uint16_t x = 0;
  uint16_t y = 0;
  bool left = false;
  bool right = false;
  MouseState(x, y, left, right);
  App.pointerX = static_cast<uint16_t>(x >> 3);
  App.pointerY = static_cast<uint16_t>(y >> 3);
  App.leftButton = left;
  App.rightButton = right;
}

void ShowPointer() {
  ReadMouse();
  DrawArrow(App.pointerX, App.pointerY);
  App.drawnPointerX = App.pointerX;
  App.drawnPointerY = App.pointerY;
}

void TrackPointer() {
  ReadMouse();
  if (App.pointerX == App.drawnPointerX && App.pointerY == App.drawnPointerY) return;
  DrawArrow(App.drawnPointerX, App.drawnPointerY);
  DrawArrow(App.pointerX, App.pointerY);
  App.drawnPointerX = App.pointerX;
  App.drawnPointerY = App.pointerY;
}

void HidePointer() { DrawArrow(App.drawnPointerX, App.drawnPointerY); }

void RedrawPointer() {
  DrawArrow(App.pointerX, App.pointerY);
  App.drawnPointerX = App.pointerX;
  App.drawnPointerY = App.pointerY;
}

int16_t AskNumber(const std::string& title, int x, int y, int w, int h, int16_t cancelValue) {
  const EntryDialog d{x, y, w, h, 49};
  std::string buffer;
  DrawEntryDialog(title, d);
  SwallowKeyTypedAhead();
  return RunEntry(d, buffer, 4, IsDigit) == EntryEnd::Accepted ? DecimalValue(buffer) : cancelValue;
}

std::string AskText(const std::string& title, int x, int y, int w, int h, int maxLength,
                    const std::string& initialText) {
  const int maxChars = std::clamp(maxLength, 1, static_cast<int>(MaxStringLength));
  const EntryDialog d{x, y, w, h, 8 * maxChars + 17};
  const std::string initial = Clipped(initialText);
  std::string buffer = initial;
  DrawEntryDialog(title, d);
  SwallowKeyTypedAhead();
  const size_t capacity = static_cast<size_t>(maxChars);
  return RunEntry(d, buffer, capacity, IsNameCharacter) == EntryEnd::Accepted ? buffer : initial;
}
