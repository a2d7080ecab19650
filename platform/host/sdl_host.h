// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window backend: SDL2 video, input and audio.
#include "platform/host/host_backend.h"

namespace SdlHost {

bool HasDisplay();
bool OpenTrueColor(int width, int height);
void OpenVga();
void CloseToText();
void Poll();
void WaitRetrace();
void Delay(unsigned delayMs);
void Tone(unsigned frequencyHz);
void NoTone();
void Shutdown();
HostPointer Pointer();
void WarpPointer(int x, int y);

}  // namespace SdlHost
