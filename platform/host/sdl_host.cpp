// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend. The screen is scaled to fit the window: square pixels for the
// true-colour screens, 4:3 for the 320 x 200 screen; the driver's pointer is drawn over the
// 320 x 200 screen here, never into the screen itself.
#include "platform/host/sdl_host.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/cp437.h"
#include "platform/end_program.h"
#include "platform/host/driver_pointer.h"
#include "platform/host/host_backend.h"
#include "platform/host/key_buffer.h"
#include "platform/host/mouse_state.h"
#include "platform/host/mouse_units.h"
#include "platform/host/present_log.h"
#include "platform/host/present_pacing.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/speaker.h"
#include "platform/host/window_icon.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"
#include "platform/window_backend.h"
#include "platform/window_close.h"

namespace SdlHost {
namespace {

constexpr Uint32 FrameMs = 16;  // about 60 presents a second at most

struct Video {
  bool tried = false;
  bool available = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int srcW = 0, srcH = 0;
  int aspectW = 4, aspectH = 3;
  bool vga = false;
  std::vector<uint32_t> vgaPixels;
  uint64_t presentedChanges = ~0ull;
  uint64_t polledChanges = ~0ull;
  int presentedPointerX = -1, presentedPointerY = -1;
  bool presentedPointerShown = false;
  Uint64 lastPresentMs = 0;
  bool dirty = true;  // the window needs drawing again (exposed, resized)
  RetraceGrid retrace;  // in performance-counter ticks
  VsyncPacing vsync;
  bool timedYet = false;
  Uint64 lastTimedMs = 0;  // the end of the last delay or retrace wait
};

struct Input {
  HostPointer pointer;  // the buttons are in the latches
  ButtonLatch left, right;
  uint8_t pendingScan = 0;  // scan code of the key whose text input is on its way
  bool swallowText = false;  // the key was coded already; its text input is not a second key
};

struct Audio {
  bool tried = false;
  SDL_AudioDeviceID device = 0;
  int sampleRate = 44100;
  std::atomic<unsigned> divisor{0};  // 0 = silent
  double phase = 0;
};

// One window, one pointer and one speaker per process; SDL itself is process-wide as well.
Video V;
Input In;
Audio A;

bool EnvironmentHasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

FitRect OutputRect() {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(V.renderer, &outW, &outH);
  return FitInto(outW, outH, V.aspectW, V.aspectH);
}

// Window coordinates and renderer output differ on high-density screens.
void WindowToOutput(int wx, int wy, int& ox, int& oy) {
  int winW = 1, winH = 1, outW = 1, outH = 1;
  SDL_GetWindowSize(V.window, &winW, &winH);
  SDL_GetRendererOutputSize(V.renderer, &outW, &outH);
  ox = winW > 0 ? wx * outW / winW : wx;
  oy = winH > 0 ? wy * outH / winH : wy;
}

int ScaleFor(int logicalW, int logicalH) {
  if (Settings().scale > 0) return UsableWindowScale(Settings().scale, logicalW, logicalH);
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  int scale = 1;
  while (logicalW * (scale + 1) <= usable.w * 9 / 10 && logicalH * (scale + 1) <= usable.h * 9 / 10) ++scale;
  return scale;
}

void SetWindowIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(WindowIconRgba), WindowIconEdge,
                                                         WindowIconEdge, 32, WindowIconEdge * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // a window without its icon still works
  SDL_SetWindowIcon(V.window, icon);
  SDL_FreeSurface(icon);
}

bool EnsureWindow(int logicalW, int logicalH) {
  if (V.window) return true;
  const int scale = ScaleFor(logicalW, logicalH);
  V.window = SDL_CreateWindow("Quintavelorn", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, logicalW * scale,
                              logicalH * scale, SDL_WINDOW_RESIZABLE);
  if (!V.window) return false;
  SetWindowIcon();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  V.renderer = SDL_CreateRenderer(V.window, -1, SDL_RENDERER_ACCELERATED);
  if (!V.renderer) V.renderer = SDL_CreateRenderer(V.window, -1, SDL_RENDERER_SOFTWARE);
  if (!V.renderer) {
    SDL_DestroyWindow(V.window);
    V.window = nullptr;
    return false;
  }
  // The program draws its own pointer on the true-colour screens, the driver's on the other.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  V.vsync = VsyncPacing{};  // a new renderer presents without vsync
  return true;
}

bool MakeTexture(int w, int h) {
  if (V.texture) SDL_DestroyTexture(V.texture);
  V.texture = SDL_CreateTexture(V.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  V.srcW = w;
  V.srcH = h;
  V.presentedChanges = ~0ull;
  V.dirty = true;
  return V.texture != nullptr;
}

uint32_t PaletteColour(const std::array<uint8_t, 3>& dac) {
  auto eight = [](uint8_t six) { return static_cast<uint32_t>((six & 63) << 2 | (six & 63) >> 4); };
  return eight(dac[0]) << 16 | eight(dac[1]) << 8 | eight(dac[2]);
}

void UploadVga(const ScreenState& s) {
  V.vgaPixels.resize(320 * 200);
  std::array<uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) colours[i] = PaletteColour(s.palette[i]);
  for (size_t i = 0; i < V.vgaPixels.size(); ++i) V.vgaPixels[i] = colours[s.vga[i]];
  int column = 0, row = 0;
  V.presentedPointerShown = MouseDriverPointer(column, row);
  V.presentedPointerX = column;
  V.presentedPointerY = row;
  if (V.presentedPointerShown) DrawDriverPointer(V.vgaPixels.data(), 320, 200, column, row);
  SDL_UpdateTexture(V.texture, nullptr, V.vgaPixels.data(), 320 * 4);
}

void UploadTrueColor(const ScreenState& s) {
  if (s.width != V.srcW || s.height != V.srcH || s.trueColor.size() < static_cast<size_t>((s.width + 1) * s.height))
    return;
  // The surface rows carry the guard column: the pitch skips it.
  SDL_UpdateTexture(V.texture, nullptr, s.trueColor.data(), (s.width + 1) * 4);
}

bool PointerMovedOnVga() {
  if (!V.vga) return false;
  int column = 0, row = 0;
  const bool shown = MouseDriverPointer(column, row);
  return shown != V.presentedPointerShown || (shown && (column != V.presentedPointerX || row != V.presentedPointerY));
}

// The renderer is told only when the kind of present changes: a change of swap interval costs
// more than a present, and a renderer that refuses vsync presents as it always did.
void ChooseVsync(PresentCause cause) {
  const bool wanted = WantsVsync(V.vsync, cause, SDL_GetTicks64());
  if (wanted == V.vsync.on || !V.vsync.available) return;
  if (SDL_RenderSetVSync(V.renderer, wanted ? 1 : 0) == 0) {
    V.vsync.on = wanted;
    PresentLogNote(wanted ? LogEvent::VsyncOn : LogEvent::VsyncOff);
  } else {
    V.vsync.available = false;
    if (V.vsync.on && SDL_RenderSetVSync(V.renderer, 0) == 0) V.vsync.on = false;
    PresentLogNote(LogEvent::VsyncRefused);
  }
}

void Present(PresentCause cause) {
  const ScreenState& s = Screen();
  if (!V.window || !V.texture) return;
  ChooseVsync(cause);
  const uint64_t begunNs = PresentLogNow();
  if (V.vga && s.mode == ScreenMode::Vga) UploadVga(s);
  else if (!V.vga && s.mode == ScreenMode::TrueColor) UploadTrueColor(s);
  SDL_SetRenderDrawColor(V.renderer, 0, 0, 0, 255);
  SDL_RenderClear(V.renderer);
  const FitRect r = OutputRect();
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(V.renderer, V.texture, nullptr, &dst);
  const Uint64 before = SDL_GetTicks64();
  SDL_RenderPresent(V.renderer);
  NotePresentTook(V.vsync, V.vsync.on, SDL_GetTicks64() - before);
  PresentLogNote(cause == PresentCause::Retrace ? LogEvent::RetracePresent : LogEvent::PollPresent, begunNs);
  V.presentedChanges = s.changes;
  V.lastPresentMs = SDL_GetTicks64();
  V.dirty = false;
}

bool NeedsPresent() {
  return V.window && (V.dirty || Screen().changes != V.presentedChanges || PointerMovedOnVga());
}

Uint64 RetracePeriod() { return SDL_GetPerformanceFrequency() / 60; }

// Whether a change still to be shown may go out from a poll or a delay. While the program
// paces itself on retrace waits it goes out on the grid's next tick, as a retrace wait would
// have shown it (playback's last frame of a pass is shown by the pause's first delay);
// otherwise at most every FrameMs, so that drawing is not slowed by presenting.
bool PresentDue(Uint64 nowMs) {
  if (Paced(V.vsync, nowMs)) return SDL_GetPerformanceCounter() >= V.retrace.due + RetracePeriod();
  return nowMs - V.lastPresentMs >= FrameMs;
}

void PointerFromWindow(int wx, int wy) {
  if (!V.window || V.srcW == 0) return;
  int ox = 0, oy = 0;
  WindowToOutput(wx, wy, ox, oy);
  SourcePixelAt(OutputRect(), V.srcW, V.srcH, ox, oy, In.pointer.x, In.pointer.y);
}

// The desktop's own size: the picture is fitted into it with its aspect, as into any window.
void ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(V.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(V.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  V.dirty = true;
}

void KeyDown(const SDL_KeyboardEvent& e) {
  In.swallowText = false;
  if (IsFullScreenToggle(e.keysym)) {
    // Held down, the key repeats: one switch per press.
    if (!e.repeat && V.window) ToggleFullScreen();
    In.pendingScan = 0;
    In.swallowText = true;
    return;
  }
  In.pendingScan = PcScanFromSdl(e.keysym.scancode);
  BiosKey key;
  if (BiosKeyFromSdlKey(e.keysym, key)) {
    KeyboardPush(key.character, key.scan);
    In.swallowText = true;
  }
}

void TextInput(const SDL_TextInputEvent& e) {
  if (In.swallowText) {
    In.swallowText = false;
    return;
  }
  // A character the program cannot show is dropped: as '?' it would reach the file selector
  // as a wildcard and pick some other file.
  std::string cp;
  Cp437Typed(e.text, cp);
  for (size_t i = 0; i < cp.size(); ++i) {
    BiosKey key = BiosKeyForChar(static_cast<uint8_t>(cp[i]));
    // The key's own place wins over the US layout's guess (a German keyboard's z is at 15h).
    if (i == 0 && In.pendingScan != 0) key.scan = In.pendingScan;
    KeyboardPush(key.character, key.scan);
  }
  In.pendingScan = 0;
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: EndProgram(0);
    case SDL_WINDOWEVENT:
      // The close button asks, as "Beenden von Quintavelorn" does: nothing unsaved is lost.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestWindowClose();
      if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED ||
          e.window.event == SDL_WINDOWEVENT_EXPOSED)
        NoteWindowShown(V.vsync);
      V.dirty = true;
      break;
    case SDL_MOUSEMOTION:
      PresentLogNote(LogEvent::Motion);
      PointerFromWindow(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down) PresentLogNote(LogEvent::ButtonDown);
      PointerFromWindow(e.button.x, e.button.y);
      ButtonLatch* latch = e.button.button == SDL_BUTTON_LEFT    ? &In.left
                           : e.button.button == SDL_BUTTON_RIGHT ? &In.right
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

bool PumpEvents() {
  bool any = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Handle(e);
    any = true;
  }
  In.swallowText = false;
  return any;
}

void AudioCallback(void*, Uint8* stream, int len) {
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = len / 2;
  const unsigned divisor = A.divisor.load();
  if (divisor == 0) {
    std::fill(samples, samples + count, int16_t{0});
    A.phase = 0;
    return;
  }
  const double step = 1193180.0 / divisor / A.sampleRate;
  for (int i = 0; i < count; ++i) {
    samples[i] = A.phase < 0.5 ? 3000 : -3000;
    A.phase += step;
    if (A.phase >= 1.0) A.phase -= static_cast<int>(A.phase);
  }
}

// Sound libraries complain on standard error when the machine has no sound card; a missing
// speaker is no error of the program's, so their complaints are not shown.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int devNull = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && devNull >= 0) dup2(devNull, 2);
    if (devNull >= 0) close(devNull);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

void EnsureAudio() {
  if (A.tried) return;
  A.tried = true;
  QuietStandardError quiet;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the platform's own handlers stay
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = AudioCallback;
  A.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (A.device == 0) return;
  A.sampleRate = have.freq > 0 ? have.freq : 44100;
  SDL_PauseAudioDevice(A.device, 0);
}

}  // namespace

bool HasDisplay() {
  if (V.tried) return V.available;
  V.tried = true;
  if (!EnvironmentHasDisplay()) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the platform's own handlers stay
  // Closing the window is the program's question (it asks "? Really Exit ?"), not SDL's quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A desktop finds the window's menu entry and icon by its class (X11) or app id (Wayland),
  // which must be the entry's name; a class the user set stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", "quintavelorn", 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "quintavelorn", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // When the display named cannot be reached SDL falls back to a window nobody sees; that is
  // no display, unless the user asked for that driver by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !(chosen && *chosen)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  V.available = true;
  PresentLogStart(Settings().presentLog);
  return true;
}

bool OpenTrueColor(int width, int height) {
  if (!HasDisplay() || !EnsureWindow(width, height)) return false;
  V.vga = false;
  V.aspectW = width;
  V.aspectH = height;
  if (!MakeTexture(width, height)) return false;
  Present(PresentCause::Poll);
  return true;
}

void OpenVga() {
  if (!HasDisplay() || !EnsureWindow(320, 240)) return;
  V.vga = true;
  V.aspectW = 4;
  V.aspectH = 3;
  if (MakeTexture(320, 200)) Present(PresentCause::Poll);
}

void CloseToText() {
  if (V.texture) SDL_DestroyTexture(V.texture);
  if (V.renderer) SDL_DestroyRenderer(V.renderer);
  if (V.window) {
    SDL_StopTextInput();
    SDL_DestroyWindow(V.window);
  }
  V.texture = nullptr;
  V.renderer = nullptr;
  V.window = nullptr;
  V.srcW = V.srcH = 0;
}

// The longest a look at the input sleeps while nothing happens: the program has no clock of
// its own to serve, so this is only a safety net against events that never wake the wait.
constexpr Uint32 IdleWaitMs = 100;

void Poll() {
  const bool events = PumpEvents();
  const uint64_t changes = Screen().changes;
  const bool drawing = changes != V.polledChanges;
  V.polledChanges = changes;
  const Uint64 now = SDL_GetTicks64();
  if (NeedsPresent() && PresentDue(now)) Present(PresentCause::Poll);
  if (events || drawing) return;
  // Nothing happened: sleep until an event arrives, or until a change still to be shown may
  // be presented. The event stays queued for the next pump.
  Uint64 timeout = IdleWaitMs;
  if (NeedsPresent()) timeout = std::min<Uint64>(FrameMs - std::min<Uint64>(now - V.lastPresentMs, FrameMs), IdleWaitMs);
  timeout = IdleSleepMs(timeout, V.timedYet, now - V.lastTimedMs, IdleWaitMs);
  if (timeout > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout));
}

// A fixed grid of 1/60 s on the performance counter, whatever the display's rate; the present
// then waits for the display's blank where the renderer can, so that the picture never tears.
void WaitRetrace() {
  PumpEvents();
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 due = NextRetrace(V.retrace, SDL_GetPerformanceCounter(), RetracePeriod());
  for (Uint64 now; (now = SDL_GetPerformanceCounter()) < due;) {
    const Uint64 leftMs = (due - now) * 1000 / frequency;
    // Sleep while more than a millisecond is left, then give the rest away in slices.
    SDL_Delay(leftMs > 1 ? static_cast<Uint32>(std::min<Uint64>(leftMs - 1, 2)) : 0);
    PumpEvents();
  }
  if (NeedsPresent()) Present(PresentCause::Retrace);
  else V.lastPresentMs = SDL_GetTicks64();
  V.lastTimedMs = SDL_GetTicks64();
  V.timedYet = true;
  NoteRetraceWait(V.vsync, V.lastTimedMs);
}

void Delay(unsigned delayMs) {
  const Uint64 end = SDL_GetTicks64() + delayMs;
  for (Uint64 now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
    PumpEvents();
    if (NeedsPresent() && PresentDue(now)) Present(PresentCause::Poll);
    SDL_Delay(static_cast<Uint32>(std::min<Uint64>(end - now, 1)));
  }
  V.lastTimedMs = SDL_GetTicks64();
  V.timedYet = true;
}

void Tone(unsigned frequencyHz) {
  EnsureAudio();
  A.divisor.store(SpeakerDivisor(frequencyHz));
}

void NoTone() { A.divisor.store(0); }

void Shutdown() {
  if (A.device) SDL_CloseAudioDevice(A.device);
  A.device = 0;
  CloseToText();
  SDL_Quit();
  PresentLogWrite();
}

HostPointer Pointer() {
  HostPointer p = In.pointer;
  p.left = LatchRead(In.left);
  p.right = LatchRead(In.right);
  return p;
}

void WarpPointer(int x, int y) {
  In.pointer.x = x;
  In.pointer.y = y;
  if (!V.window || V.srcW == 0 || !(SDL_GetWindowFlags(V.window) & SDL_WINDOW_INPUT_FOCUS)) return;
  int ox = 0, oy = 0;
  OutputPointOf(OutputRect(), V.srcW, V.srcH, x, y, ox, oy);
  int winW = 1, winH = 1, outW = 1, outH = 1;
  SDL_GetWindowSize(V.window, &winW, &winH);
  SDL_GetRendererOutputSize(V.renderer, &outW, &outH);
  SDL_WarpMouseInWindow(V.window, outW > 0 ? ox * winW / outW : ox, outH > 0 ? oy * winH / outH : oy);
}

}  // namespace SdlHost

namespace {

HostPointer ReadPointer() {
  SdlHost::Poll();
  return SdlHost::Pointer();
}

void KeyTaken() {}

constexpr HostBackend SdlBackend = {
    .hasDisplay = SdlHost::HasDisplay,
    .openTrueColor = SdlHost::OpenTrueColor,
    .openVga = SdlHost::OpenVga,
    .closeToText = SdlHost::CloseToText,
    .poll = SdlHost::Poll,
    .waitRetrace = SdlHost::WaitRetrace,
    .delay = SdlHost::Delay,
    .tone = SdlHost::Tone,
    .noTone = SdlHost::NoTone,
    .shutdown = SdlHost::Shutdown,
    .readPointer = ReadPointer,
    .warpPointer = SdlHost::WarpPointer,
    .pollKeyboard = SdlHost::Poll,
    .keyTaken = KeyTaken,
};

}  // namespace

void UseWindowBackend() { HostOfferWindow(SdlBackend); }
