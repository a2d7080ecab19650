// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry point for the project reader; not built by default. From the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Ibuild-files/generated \
//     fuzz/fuzz_project.cpp files/project_file.cpp app/app_state.cpp platform/dos_*.cpp \
//     platform/settings.cpp platform/cp437.cpp -o fuzz_project
//   ./fuzz_project CORPUS_FOLDER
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
