// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for qvelor-suggest's inputs other than the project: the points text that
// --from-text reads, and the command line.
// The first byte chooses: bit 0 clear, the rest is a points text; set, the rest is a command
// line whose words are separated by zero bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/suggest_options.h"
#include "tools/suggest_text.h"

namespace {

bool Same(const ControlPoint& a, const ControlPoint& b) {
  return a.startX == b.startX && a.startY == b.startY && a.endX == b.endX && a.endY == b.endY &&
         a.radius == b.radius && a.startTransl == b.startTransl && a.endTransl == b.endTransl;
}

// What the parser takes, written out and read again, is the same up to the four places the
// text and the project keep of a time window.
void Text(std::string_view text) {
  std::vector<ControlPoint> points;
  std::string error;
  if (!ParsePointsText(text, points, error)) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    return;
  }
  if (points.size() > MaxPoints) __builtin_trap();
  std::vector<ControlPoint> again;
  const std::string written = PointsText(points);
  if (!ParsePointsText(written, again, error) || again.size() != points.size()) __builtin_trap();
  std::vector<ControlPoint> third;
  if (!ParsePointsText(PointsText(again), third, error)) __builtin_trap();
  for (size_t i = 0; i < again.size(); ++i)
    if (!Same(again[i], third[i]) || again[i].startTransl > again[i].endTransl) __builtin_trap();
}

void CommandLine(std::string_view line) {
  std::vector<std::string> words = {"qvelor-suggest"};
  size_t at = 0;
  while (at <= line.size() && words.size() < 64) {
    size_t end = line.find('\0', at);
    if (end == std::string_view::npos) end = line.size();
    words.emplace_back(line.substr(at, end - at));
    at = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  SuggestOptions options;
  std::string error;
  if (!ParseSuggestOptions(static_cast<int>(argv.size()), argv.data(), options, error)) {
    if (error.empty()) __builtin_trap();
    return;
  }
  if (options.help || options.version) return;
  // What the parser promises the tool: a project, a room within the table, no mode beside
  // points taken from text.
  if (options.projectPath.empty()) __builtin_trap();
  if (options.maxPoints < 1 || options.maxPoints > MaxPoints) __builtin_trap();
  if (!options.fromTextPath.empty() && options.mode != SuggestMode::Automatic) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    Text(rest);
  } else {
    CommandLine(rest);
  }
  return 0;
}
