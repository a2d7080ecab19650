// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry point for the BMP unit and the image admission; not built by default.
// From the repository root, with a configured build folder for the generated headers:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Ibuild-files/generated \
//     fuzz/fuzz_bmp.cpp files/image_admission.cpp files/bmp_file.cpp files/frame_store.cpp \
//     app/app_state.cpp platform/dos_*.cpp platform/settings.cpp platform/cp437.cpp \
//     platform/text_screen.cpp -o fuzz_bmp
//   ./fuzz_bmp -max_len=4096 CORPUS_FOLDER
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "files/image_pair.h"
#include "platform/dos_files.h"
#include "platform/settings.h"

namespace {

std::filesystem::path Folder;

void StartOnce() {
  if (!Folder.empty()) return;
  Folder = std::filesystem::temp_directory_path() / "qv-fuzz-bmp";
  std::filesystem::create_directories(Folder);
  HostSettings s = Settings();
  s.driveFolders[3] = Folder.string();
  s.xmsKb = 16384;
  OverrideSettings(s);
  DosFilesInit();
  XmsReserve(16384);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  if (std::FILE* f = std::fopen((Folder / "F.BMP").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  App = AppState{};
  App.xmsKb = 16384;
  // As start image and, against a start image of its own size, as end image.
  if (OpenAndLoadImage(1, "D:\\F.BMP") == ImageRefusal::None) {
    OpenAndLoadImage(2, "D:\\F.BMP");
  }
  BmpClose(App.images[1].bmp);
  BmpClose(App.images[2].bmp);
  // Every row the unit can be asked for, through a buffer of the row buffer's size.
  BmpFile bmp;
  if (BmpOpenReadOnly(bmp, "D:\\F.BMP")) {
    if (static_cast<uint32_t>(bmp.Width) * (bmp.BitCount / 8u) <= App.rowBuffer.size()) {
      for (int r = 0; r <= bmp.Height + 1 && r < 2000; ++r) BmpReadRow(bmp, r, App.rowBuffer.data());
    }
    BmpClose(bmp);
  }
  return 0;
}
