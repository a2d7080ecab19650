// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for qvelor-import's command line: the input is its arguments, split at NUL.
#include <cstddef>
#include <cstdint>

#include "fuzz/command_line.h"
#include "platform/dos/names.h"
#include "tools/import_options.h"

namespace {

bool DosName(const std::string& name) { return name.empty() || IsValid83(name); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CommandLine line("qvelor-import", data, size);
  ImportOptions options;
  std::string error;
  const bool usable = ParseImportOptions(line.argc(), line.argv.data(), options, error);
  if (!fuzz::Printable(error)) __builtin_trap();
  if (!usable) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (options.help) return 0;
  // A folder to write to; an empty picture name is the loader's to refuse.
  if (options.outputDir.empty()) __builtin_trap();
  // The size is judged by the tool once the line is read; any size the parser lets through
  // gets a verdict that is safe to print.
  if (!fuzz::Printable(SizeProblem(options.width, options.height))) __builtin_trap();
  if (!DosName(options.startName) || !DosName(options.endName) || !DosName(options.projectName)) __builtin_trap();
  return 0;
}
