// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/host/mouse_units.h"
#include "platform/printable_name.h"

namespace {

// Read from the environment once, at the first question, and the same for the whole run.
std::optional<HostSettings> Current;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Digits only: strtoull would take "-1" as 2^64 - 1 and " 12" or "12k" as 12.
void ReadXmsKb(const std::string& text, HostSettings& s) {
  uint32_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (error == std::errc() && end == last && value <= MaxXmsKb) {
    s.xmsKb = value;
    return;
  }
  s.xmsKbRefused = text;
}

}  // namespace

HostSettings SettingsFromEnvironment() {
  HostSettings s;
  s.scriptPath = Env("QVELOR_SCRIPT");
  if (std::string kb = Env("QVELOR_XMS_KB"); !kb.empty()) ReadXmsKb(kb, s);
  s.noMouse = Env("QVELOR_NO_MOUSE") == "1";
  if (std::string scale = Env("QVELOR_SCALE"); !scale.empty()) s.scale = WindowScaleSetting(scale);
  for (int i = 0; i < 26; ++i) {
    std::string name = std::string("QVELOR_DRIVE_") + static_cast<char>('A' + i);
    s.driveFolders[i] = Env(name.c_str());
  }
  s.language = Env("QVELOR_LANG");
  s.failWrites = Env("QVELOR_FAIL_WRITES");
  s.presentLog = Env("QVELOR_PRESENT_LOG");
  s.systemPointer = Env("QVELOR_POINTER") == "system";
  return s;
}

int WindowScaleSetting(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // An unreadable or negative scale means the default: fit the desktop.
  if (text.empty() || end == nullptr || *end != '\0' || value <= 0) return 0;
  // The window's own limit holds the scale (UsableWindowScale); no scale beyond the widest
  // window could ever be used, so none is kept.
  return value > MaxWindowSide ? MaxWindowSide : static_cast<int>(value);
}

const HostSettings& Settings() {
  if (!Current) Current = SettingsFromEnvironment();
  return *Current;
}

void OverrideSettings(const HostSettings& settings) { Current = settings; }

std::string XmsSettingRefusal(const HostSettings& settings) {
  if (settings.xmsKbRefused.empty()) return {};
  return "QVELOR_XMS_KB=" + PrintableHostName(settings.xmsKbRefused) + ": not a whole number of KB from 0 to " +
         std::to_string(MaxXmsKb) + " (the program needs more than 500)";
}
