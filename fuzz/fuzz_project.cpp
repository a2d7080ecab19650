// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the project reader: the input is the project file.
#include <cstddef>
#include <cstdint>

#include "files/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProjectContent content;
  if (DecodeProject(data, size, content) != ProjectRead::Ok) return 0;
  // What the reader lets through must already be inside the ranges the program relies on.
  if (content.pointCount > MaxPoints) __builtin_trap();
  if (content.frameCount < 3 || content.frameCount > 100 || content.displayScale == 0) __builtin_trap();
  if (!(0 <= content.startBlend && content.startBlend < content.endBlend && content.endBlend <= 1)) {
    __builtin_trap();
  }
  return 0;
}
