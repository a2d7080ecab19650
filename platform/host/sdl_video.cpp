// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's pointer is drawn over the 320 x 200 screen here, never into the screen itself.
#include "platform/host/sdl_video.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/host/mouse_state.h"
#include "platform/host/mouse_units.h"
#include "platform/host/present_log.h"
#include "platform/host/window_icon.h"
#include "platform/screen/screen_state.h"
#include "platform/settings.h"
#include "platform/window_close.h"

namespace SdlVideo {
namespace {

// The window, what it was last shown, and how its presents are paced against the display.
struct VideoWindow {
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
  int presentedPointerX = -1, presentedPointerY = -1;
  bool presentedPointerShown = false;
  Uint64 lastPresentMs = 0;
  bool dirty = true;  // the window needs drawing again (exposed, resized)
  VsyncPacing vsync;
};

// One window per process; SDL itself is process-wide as well.
VideoWindow Window;

bool EnvironmentHasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

FitRect OutputRect() {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(Window.renderer, &outW, &outH);
  // The 320 x 200 screen is stretched to 4:3 in any case; the true-colour screens keep whole pixels.
  if (Window.vga) return FitInto(outW, outH, Window.aspectW, Window.aspectH);
  return FitWholeMultiple(outW, outH, Window.aspectW, Window.aspectH);
}

// Window coordinates and renderer output differ on high-density screens.
void WindowToOutput(int wx, int wy, int& ox, int& oy) {
  int winW = 1, winH = 1, outW = 1, outH = 1;
  SDL_GetWindowSize(Window.window, &winW, &winH);
  SDL_GetRendererOutputSize(Window.renderer, &outW, &outH);
  ox = winW > 0 ? wx * outW / winW : wx;
  oy = winH > 0 ? wy * outH / winH : wy;
}

int ScaleFor(int logicalW, int logicalH) {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  if (Settings().scale > 0) return DesktopWindowScale(Settings().scale, logicalW, logicalH, usable.w, usable.h);
  int scale = 1;
  while (logicalW * (scale + 1) <= usable.w * 9 / 10 && logicalH * (scale + 1) <= usable.h * 9 / 10) ++scale;
  return scale;
}

void SetWindowIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(WindowIconRgba), WindowIconEdge,
                                                         WindowIconEdge, 32, WindowIconEdge * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // a window without its icon still works
  SDL_SetWindowIcon(Window.window, icon);
  SDL_FreeSurface(icon);
}

bool EnsureWindow(int logicalW, int logicalH) {
  if (Window.window) return true;
  const int scale = ScaleFor(logicalW, logicalH);
  // Hidden until the renderer is made: making it may replace the window by a new one, and a
  // close pressed on the first one would be lost with it.
  Window.window = SDL_CreateWindow("Quintavelorn", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   logicalW * scale, logicalH * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!Window.window) return false;
  SetWindowIcon();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  Window.renderer = SDL_CreateRenderer(Window.window, -1, SDL_RENDERER_ACCELERATED);
  if (!Window.renderer) Window.renderer = SDL_CreateRenderer(Window.window, -1, SDL_RENDERER_SOFTWARE);
  if (!Window.renderer) {
    SDL_DestroyWindow(Window.window);
    Window.window = nullptr;
    return false;
  }
  SDL_ShowWindow(Window.window);
  // The program draws its own pointer on the true-colour screens, the driver's on the other.
  // Over mid-tone photos its exclusive-or arrow is hard to see: the desktop's own pointer may
  // be shown over it, which the program never knows of.
  SDL_ShowCursor(Settings().systemPointer ? SDL_ENABLE : SDL_DISABLE);
  SDL_StartTextInput();
  Window.vsync = VsyncPacing{};  // a new renderer presents without vsync
  return true;
}

bool MakeTexture(int w, int h) {
  if (Window.texture) SDL_DestroyTexture(Window.texture);
  Window.texture = SDL_CreateTexture(Window.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  Window.srcW = w;
  Window.srcH = h;
  Window.presentedChanges = ~0ull;
  Window.dirty = true;
  return Window.texture != nullptr;
}

uint32_t PaletteColour(const std::array<uint8_t, 3>& dac) {
  auto eight = [](uint8_t six) { return static_cast<uint32_t>((six & 63) << 2 | (six & 63) >> 4); };
  return eight(dac[0]) << 16 | eight(dac[1]) << 8 | eight(dac[2]);
}

void UploadVga(const ScreenState& s) {
  Window.vgaPixels.resize(320 * 200);
  std::array<uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) colours[i] = PaletteColour(s.palette[i]);
  for (size_t i = 0; i < Window.vgaPixels.size(); ++i) Window.vgaPixels[i] = colours[s.vga[i]];
  int column = 0, row = 0;
  Window.presentedPointerShown = MouseDriverPointer(column, row);
  Window.presentedPointerX = column;
  Window.presentedPointerY = row;
  if (Window.presentedPointerShown) DrawDriverPointer(Window.vgaPixels.data(), 320, 200, column, row);
  SDL_UpdateTexture(Window.texture, nullptr, Window.vgaPixels.data(), 320 * 4);
}

void UploadTrueColor(const ScreenState& s) {
  if (s.width != Window.srcW || s.height != Window.srcH ||
      s.trueColor.size() < static_cast<size_t>((s.width + 1) * s.height))
    return;
  // The surface rows carry the guard column: the pitch skips it.
  SDL_UpdateTexture(Window.texture, nullptr, s.trueColor.data(), (s.width + 1) * 4);
}

bool PointerMovedOnVga() {
  if (!Window.vga) return false;
  int column = 0, row = 0;
  const bool shown = MouseDriverPointer(column, row);
  return shown != Window.presentedPointerShown ||
         (shown && (column != Window.presentedPointerX || row != Window.presentedPointerY));
}

// The renderer is told only when the kind of present changes: a change of swap interval costs
// more than a present, and a renderer that refuses vsync presents as it always did.
void ChooseVsync(PresentCause cause) {
  VsyncPacing& vsync = Window.vsync;
  const bool wanted = WantsVsync(vsync, cause, SDL_GetTicks64());
  if (wanted == vsync.on || !vsync.available) return;
  if (SDL_RenderSetVSync(Window.renderer, wanted ? 1 : 0) == 0) {
    vsync.on = wanted;
    PresentLogNote(wanted ? LogEvent::VsyncOn : LogEvent::VsyncOff);
  } else {
    vsync.available = false;
    if (vsync.on && SDL_RenderSetVSync(Window.renderer, 0) == 0) vsync.on = false;
    PresentLogNote(LogEvent::VsyncRefused);
  }
}

// The libraries under SDL write lines of their own when no display answers ("error:
// XDG_RUNTIME_DIR is invalid ..." from the Wayland client); the program's one line says it.
int InitVideoQuietly() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  const int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return status;
}

}  // namespace

bool HasDisplay() {
  if (Window.tried) return Window.available;
  Window.tried = true;
  if (!EnvironmentHasDisplay()) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the platform's own handlers stay
  // Closing the window is the program's question (it asks "? Really Exit ?"), not SDL's quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A desktop finds the window's menu entry and icon by its class (X11) or app id (Wayland),
  // which must be the entry's name; a class the user set stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", "quintavelorn", 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "quintavelorn", 0);
  if (InitVideoQuietly() != 0) return false;
  // When the display named cannot be reached SDL falls back to a window nobody sees; that is
  // no display, unless the user asked for that driver by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !(chosen && *chosen)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  Window.available = true;
  PresentLogStart(Settings().presentLog);
  return true;
}

bool OpenTrueColor(int width, int height) {
  if (!HasDisplay() || !EnsureWindow(width, height)) return false;
  Window.vga = false;
  Window.aspectW = width;
  Window.aspectH = height;
  if (!MakeTexture(width, height)) return false;
  Present(PresentCause::Poll);
  return true;
}

void OpenVga() {
  if (!HasDisplay() || !EnsureWindow(320, 240)) return;
  Window.vga = true;
  Window.aspectW = 4;
  Window.aspectH = 3;
  if (MakeTexture(320, 200)) Present(PresentCause::Poll);
}

void CloseToText() {
  if (Window.texture) SDL_DestroyTexture(Window.texture);
  if (Window.renderer) SDL_DestroyRenderer(Window.renderer);
  if (Window.window) {
    SDL_StopTextInput();
    SDL_DestroyWindow(Window.window);
  }
  Window.texture = nullptr;
  Window.renderer = nullptr;
  Window.window = nullptr;
  Window.srcW = Window.srcH = 0;
}

void Quit() {
  CloseToText();
  SDL_Quit();
}

bool NeedsPresent() {
  return Window.window &&
         (Window.dirty || Screen().changes != Window.presentedChanges || PointerMovedOnVga());
}

void Present(PresentCause cause) {
  const ScreenState& s = Screen();
  if (!Window.window || !Window.texture) return;
  ChooseVsync(cause);
  const uint64_t begunNs = PresentLogNow();
  if (Window.vga && s.mode == ScreenMode::Vga) UploadVga(s);
  else if (!Window.vga && s.mode == ScreenMode::TrueColor) UploadTrueColor(s);
  SDL_SetRenderDrawColor(Window.renderer, 0, 0, 0, 255);
  SDL_RenderClear(Window.renderer);
  const FitRect r = OutputRect();
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(Window.renderer, Window.texture, nullptr, &dst);
  const Uint64 before = SDL_GetTicks64();
  SDL_RenderPresent(Window.renderer);
  NotePresentTook(Window.vsync, Window.vsync.on, SDL_GetTicks64() - before);
  PresentLogNote(cause == PresentCause::Retrace ? LogEvent::RetracePresent : LogEvent::PollPresent, begunNs);
  Window.presentedChanges = s.changes;
  Window.lastPresentMs = SDL_GetTicks64();
  Window.dirty = false;
}

uint64_t LastPresentMs() { return Window.lastPresentMs; }

void CountAsPresented(uint64_t nowMs) { Window.lastPresentMs = nowMs; }

bool PacedByRetraceWaits(uint64_t nowMs) { return Paced(Window.vsync, nowMs); }

void NoteRetraceWaited(uint64_t nowMs) { NoteRetraceWait(Window.vsync, nowMs); }

void HandleWindowEvent(const SDL_WindowEvent& event) {
  // The close button asks, as "Beenden von Quintavelorn" does: nothing unsaved is lost.
  if (event.event == SDL_WINDOWEVENT_CLOSE) RequestWindowClose();
  if (event.event == SDL_WINDOWEVENT_SHOWN || event.event == SDL_WINDOWEVENT_RESTORED ||
      event.event == SDL_WINDOWEVENT_EXPOSED)
    NoteWindowShown(Window.vsync);
  Window.dirty = true;
}

// The desktop's own size: the picture is fitted into it with its aspect, as into any window.
void ToggleFullScreen() {
  if (!Window.window) return;
  const bool full =
      (SDL_GetWindowFlags(Window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(Window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Window.dirty = true;
}

bool PixelAtWindowPoint(int windowX, int windowY, int& x, int& y) {
  if (!Window.window || Window.srcW == 0) return false;
  int ox = 0, oy = 0;
  WindowToOutput(windowX, windowY, ox, oy);
  SourcePixelAt(OutputRect(), Window.srcW, Window.srcH, ox, oy, x, y);
  return true;
}

void MovePointerToPixel(int x, int y) {
  if (!Window.window || Window.srcW == 0 || !(SDL_GetWindowFlags(Window.window) & SDL_WINDOW_INPUT_FOCUS)) return;
  int ox = 0, oy = 0;
  OutputPointOf(OutputRect(), Window.srcW, Window.srcH, x, y, ox, oy);
  int winW = 1, winH = 1, outW = 1, outH = 1;
  SDL_GetWindowSize(Window.window, &winW, &winH);
  SDL_GetRendererOutputSize(Window.renderer, &outW, &outH);
  SDL_WarpMouseInWindow(Window.window, outW > 0 ? ox * winW / outW : ox, outH > 0 ? oy * winH / outH : oy);
}

}  // namespace SdlVideo
