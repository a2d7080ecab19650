// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the BMP unit and the image admission: the input is the picture file.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "app/app_state.h"
#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "files/image_admission.h"
#include "platform/dos/dos_files.h"
#include "platform/settings.h"
#include "fuzz/scratch_folder.h"

namespace {

bool Started = false;

void StartOnce() {
  if (Started) return;
  Started = true;
  HostSettings s = Settings();
  s.driveFolders[3] = fuzz::ScratchFolder().string();
  s.xmsKb = 16384;
  OverrideSettings(s);
  DosFilesInit();
  XmsReserve(16384);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  if (!fuzz::WriteScratchFile(fuzz::ScratchFolder() / "F.BMP", data, size)) return 0;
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
