// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Host settings, all from the environment, all optional.
#include <array>
#include <cstdint>
#include <string>

struct HostSettings {
  std::string scriptPath;   // QVELOR_SCRIPT: run headless, input from this script
  uint32_t xmsKb = 131072;  // QVELOR_XMS_KB: extended memory the emulated driver offers
  // QVELOR_XMS_KB as given when it is no whole number from 0 to MaxXmsKb; xmsKb then keeps
  // its default and the start refuses the run (XmsSettingRefusal).
  std::string xmsKbRefused;
  bool noMouse = false;     // QVELOR_NO_MOUSE=1: no mouse driver
  int scale = 0;            // QVELOR_SCALE: window scale, 0 = fit the desktop
  std::array<std::string, 26> driveFolders;  // QVELOR_DRIVE_<LETTER>: host folder of a drive
  std::string language;     // QVELOR_LANG: "en" for English texts; anything else keeps German
  std::string failWrites;   // QVELOR_FAIL_WRITES: tests only, saves fail as on a full disk
  std::string presentLog;   // QVELOR_PRESENT_LOG: benchmarks only, the window's presents timed into this file
  bool systemPointer = false;  // QVELOR_POINTER=system: the desktop's own pointer over the window too
};

// QVELOR_SCALE's text as a window scale: 0 (fit the desktop) unless it is a whole number
// above 0; the window's limit (MaxWindowSide, mouse_units.h) is the only one on it.
int WindowScaleSetting(const std::string& text);

// The frame store is reached by 32-bit offsets: more than 4 GB could never be used.
constexpr uint32_t MaxXmsKb = 4u * 1024 * 1024;

// The settings as the environment holds them now, read afresh.
HostSettings SettingsFromEnvironment();
// Read once, at first use.
const HostSettings& Settings();
// Tests set their own values before the units start.
void OverrideSettings(const HostSettings& settings);
// The line a start prints when QVELOR_XMS_KB was refused, control bytes escaped; empty when
// the value was usable or not given.
std::string XmsSettingRefusal(const HostSettings& settings);
