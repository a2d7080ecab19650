// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window backend's table: video, input, sound and pacing each in a unit of its own
// under platform/host/ (sdl_video, sdl_input, sdl_audio, sdl_pacing).
#include "platform/window_backend.h"

#include "platform/host/host_backend.h"
#include "platform/host/present_log.h"
#include "platform/host/sdl_audio.h"
#include "platform/host/sdl_input.h"
#include "platform/host/sdl_pacing.h"
#include "platform/host/sdl_video.h"

namespace {

HostPointer ReadPointer() {
  SdlPacing::Poll();
  return SdlInput::Pointer();
}

void KeyTaken() {}

void Shutdown() {
  SdlAudio::Close();
  SdlVideo::Quit();
  PresentLogWrite();
}

constexpr HostBackend SdlBackend = {
    .hasDisplay = SdlVideo::HasDisplay,
    .openTrueColor = SdlVideo::OpenTrueColor,
    .openVga = SdlVideo::OpenVga,
    .closeToText = SdlVideo::CloseToText,
    .poll = SdlPacing::Poll,
    .waitRetrace = SdlPacing::WaitRetrace,
    .delay = SdlPacing::Delay,
    .tone = SdlAudio::Tone,
    .noTone = SdlAudio::NoTone,
    .shutdown = Shutdown,
    .readPointer = ReadPointer,
    .warpPointer = SdlInput::WarpPointer,
    .pollKeyboard = SdlPacing::Poll,
    .keyTaken = KeyTaken,
};

}  // namespace

void UseWindowBackend() { HostOfferWindow(SdlBackend); }
