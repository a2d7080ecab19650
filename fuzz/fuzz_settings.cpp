// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the host settings: the input is lines NAME=VALUE, each set in the
// environment as QVELOR_NAME (the prefix added when it is missing) before the settings are
// read, and the test hook's value given to its own reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/command_line.h"
#include "platform/dos/write_faults.h"
#include "platform/host/mouse_units.h"
#include "platform/settings.h"

namespace {

// The names the last input set, removed before the next one sets its own.
std::vector<std::string>& SetNames() {
  static std::vector<std::string> names;
  return names;
}

void SetFromInput(const std::string& text) {
  for (const std::string& name : SetNames()) unsetenv(name.c_str());
  SetNames().clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.find('\0') != std::string::npos) continue;
    std::string name = line.substr(0, eq);
    if (name.rfind("QVELOR_", 0) != 0) name = "QVELOR_" + name;
    if (setenv(name.c_str(), line.c_str() + eq + 1, 1) == 0) SetNames().push_back(name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetFromInput(std::string(reinterpret_cast<const char*>(data), size));
  const HostSettings s = SettingsFromEnvironment();
  const std::string refusal = XmsSettingRefusal(s);
  // A value is taken, in range, or refused with a line that is safe to print.
  if (s.xmsKb > MaxXmsKb) __builtin_trap();
  if (refusal.empty() != s.xmsKbRefused.empty() || !fuzz::Printable(refusal)) __builtin_trap();
  if (s.scale < 0 || s.scale > MaxWindowSide) __builtin_trap();
  InjectWriteFaultFromText(s.failWrites);
  if (WriteAllowance(4096) > 4096) __builtin_trap();
  InjectWriteFault(WriteFault::None);
  return 0;
}
