// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for qvelor-render's command line: the input is its arguments, split at NUL.
#include <cstddef>
#include <cstdint>

#include "fuzz/command_line.h"
#include "tools/render_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CommandLine line("qvelor-render", data, size);
  RenderOptions options;
  std::string error;
  const bool usable = ParseRenderOptions(line.argc(), line.argv.data(), options, error);
  if (!fuzz::Printable(error)) __builtin_trap();
  if (!usable) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (options.help) return 0;
  // What the renderer goes on with lies inside the ranges its help gives.
  if (options.projectPath.empty() || options.outputDir.empty()) __builtin_trap();
  if (options.baseName.empty() || options.baseName.size() > 6) __builtin_trap();
  if (options.format != "bmp" && options.format != "png") __builtin_trap();
  if (options.delayMs < 20 || options.delayMs > 655350 || options.fps < 1 || options.fps > 120) __builtin_trap();
  if (options.threads < 0 || options.threads > 256) __builtin_trap();
  if (options.holdMs < 0 || options.holdMs > 60000) __builtin_trap();
  // At most one size for the exports, and only with an export to size.
  if (options.scalePercent < 0 || options.scalePercent > 100) __builtin_trap();
  if ((options.sizeWidth == 0) != (options.sizeHeight == 0)) __builtin_trap();
  if (options.sizeWidth < 0 || options.sizeWidth > 65535 || options.sizeHeight < 0 || options.sizeHeight > 65535)
    __builtin_trap();
  if (options.scalePercent != 0 && options.sizeWidth != 0) __builtin_trap();
  if ((options.scalePercent != 0 || options.sizeWidth != 0) && ExportPaths(options).empty()) __builtin_trap();
  if (options.firstFrame < 0 || options.firstFrame > 100 || options.lastFrame < 0 || options.lastFrame > 100) __builtin_trap();
  if (options.firstFrame > 0 && options.lastFrame > 0 && options.firstFrame > options.lastFrame) __builtin_trap();
  const std::vector<std::string> exports = ExportPaths(options);
  for (size_t i = 0; i < exports.size(); ++i) {
    if (exports[i].empty() || exports[i].back() == '/') __builtin_trap();
    for (size_t j = 0; j < i; ++j)
      if (exports[i] == exports[j]) __builtin_trap();
  }
  return 0;
}
