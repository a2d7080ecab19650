// SPDX-License-Identifier: GPL-3.0-or-later
// A key is coded from its key event where it has a BIOS code of its own, else from the text
// event that follows it, with the key's own scan code.
#include "platform/host/sdl_input.h"

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "platform/end_program.h"
#include "platform/host/key_buffer.h"
#include "platform/host/mouse_units.h"
#include "platform/host/present_log.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/sdl_video.h"

namespace SdlInput {
namespace {

// The host pointer, its buttons, and the key whose text event is still on its way.
struct PointerAndKeys {
  HostPointer pointer;  // the buttons are in the latches
  ButtonLatch left, right;
  uint8_t pendingScan = 0;  // scan code of the key whose text input is on its way
  bool swallowText = false;  // the key was coded already; its text input is not a second key
};

// One pointer and one keyboard per process, as the window is one.
PointerAndKeys Input;

void PointerFromWindow(int wx, int wy) { SdlVideo::PixelAtWindowPoint(wx, wy, Input.pointer.x, Input.pointer.y); }

void KeyDown(const SDL_KeyboardEvent& e) {
  Input.swallowText = false;
  if (IsFullScreenToggle(e.keysym)) {
    // Held down, the key repeats: one switch per press.
    if (!e.repeat) SdlVideo::ToggleFullScreen();
    Input.pendingScan = 0;
    Input.swallowText = true;
    return;
  }
  Input.pendingScan = PcScanFromSdl(e.keysym.scancode);
  BiosKey key;
  if (BiosKeyFromSdlKey(e.keysym, key)) {
    KeyBufferPush(key.character, key.scan);
    Input.swallowText = true;
  }
}

void TextInput(const SDL_TextInputEvent& e) {
  if (Input.swallowText) {
    Input.swallowText = false;
    return;
  }
  // A character the program cannot show is dropped: as '?' it would reach the file selector
  // as a wildcard and pick some other file.
  std::string cp;
  Cp437Typed(e.text, cp);
  for (size_t i = 0; i < cp.size(); ++i) {
    BiosKey key = BiosKeyForChar(static_cast<uint8_t>(cp[i]));
    // The key's own place wins over the US layout's guess (a German keyboard's z is at 15h).
    if (i == 0 && Input.pendingScan != 0) key.scan = Input.pendingScan;
    KeyBufferPush(key.character, key.scan);
  }
  Input.pendingScan = 0;
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: EndProgram(0);
    case SDL_WINDOWEVENT: SdlVideo::HandleWindowEvent(e.window); break;
    case SDL_MOUSEMOTION:
      PresentLogNote(LogEvent::Motion);
      PointerFromWindow(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down) PresentLogNote(LogEvent::ButtonDown);
      PointerFromWindow(e.button.x, e.button.y);
      ButtonLatch* latch = e.button.button == SDL_BUTTON_LEFT    ? &Input.left
                           : e.button.button == SDL_BUTTON_RIGHT ? &Input.right
                                                                 : nullptr;
      if (latch != nullptr) down ? LatchPress(*latch) : LatchRelease(*latch);
      break;
    }
    case SDL_KEYDOWN:
      PresentLogNote(LogEvent::KeyDown);
      KeyDown(e.key);
      break;
    case SDL_TEXTINPUT: TextInput(e.text); break;
    default: break;
  }
}

}  // namespace

bool PumpEvents() {
  bool any = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Handle(e);
    any = true;
  }
  Input.swallowText = false;
  return any;
}

HostPointer Pointer() {
  HostPointer p = Input.pointer;
  p.left = LatchRead(Input.left);
  p.right = LatchRead(Input.right);
  return p;
}

void WarpPointer(int x, int y) {
  Input.pointer.x = x;
  Input.pointer.y = y;
  SdlVideo::MovePointerToPixel(x, y);
}

}  // namespace SdlInput
