// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_project.h"

#include <cerrno>
#include <cstdio>

#include "files/bmp_file.h"
#include "files/frame_store.h"
#include "files/project_file.h"
#include "platform/dos/dos_files.h"
#include "platform/settings.h"
#include "tools/render_project.h"
#include "tools/staged_file.h"

namespace {

// The frame store keeps rows blue, green, red from the top, the start picture first.
void TakePicture(int n, Picture& picture) {
  // The size comes from App, so a project must have been loaded first. n is 1 for the start
  // picture and 2 for the end picture.
  picture.width = App.imageWidth;
  picture.height = App.imageHeight;
  const uint32_t bytes = static_cast<uint32_t>(3 * picture.width * picture.height);
  std::vector<uint8_t> bgr(bytes);
  // The pictures lie back to back without padding: at 320 x 200 each takes 192000 bytes, so the
  // end picture begins at offset 192000.
  XmsRead(bytes, static_cast<uint32_t>(n - 1) * bytes, bgr.data());
  picture.rgb.resize(bytes);
  for (uint32_t i = 0; i + 2 < bytes; i += 3) {
    picture.rgb[i] = bgr[i + 2];
    picture.rgb[i + 1] = bgr[i + 1];
    picture.rgb[i + 2] = bgr[i];
  }
}

// Commit is reached only when fwrite has taken every byte; a short write returns its message
// instead.
bool WriteWhole(const std::string& hostPath, const void* data, size_t size, std::string& error) {
  StagedFile file;
  if (!file.Open(hostPath, error)) return false;
  if (size > 0 && std::fwrite(data, 1, size, file.Stream()) != size) {
    error = FileFailure(hostPath, "cannot be written whole", errno);
    return false;
  }
  return file.Commit(error);
}

}  // namespace

// The order matters: the file units are set up, the store is reserved, the project is loaded into
// it, and only then are the pictures copied out.
bool LoadSuggestProject(const std::string& projectHostPath, Picture& start, Picture& end, std::string& error) {
  DosFilesInit();
  BmpInit();
  XmsInit();
  // The whole store, as the program reserves it: its size is one of the rules that admit a picture.
  const uint32_t kb = XmsLargestFree();
  if (kb <= 500 || !XmsReserve(kb)) {
    error = "the picture store cannot be reserved (QVELOR_XMS_KB is " + std::to_string(Settings().xmsKb) +
            " KB; more than 500 are needed)";
    return false;
  }
  // Set before the load, so that the rule about the store's size sees this value.
  App.xmsKb = static_cast<int32_t>(kb);
  if (!LoadRenderProject(projectHostPath, error)) return false;
  TakePicture(1, start);
  TakePicture(2, end);
  return true;
}

// The table counts from 1: slot 0 is skipped and slots 1 ... pointCount are copied.
std::vector<ControlPoint> ProjectPoints() {
  return std::vector<ControlPoint>(App.points.begin() + 1, App.points.begin() + 1 + App.pointCount);
}

// Replaces the points in App itself, which stay replaced even when the write fails. The caller
// must keep the number of points within the table; slots beyond the new count keep their old
// contents.
bool WriteSuggestedProject(const std::string& hostPath, const std::vector<ControlPoint>& points, std::string& error) {
  App.pointCount = static_cast<uint16_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) App.points[i + 1] = points[i];
  const std::vector<uint8_t> bytes = EncodeProject(App);
  return WriteWhole(hostPath, bytes.data(), bytes.size(), error);
}

bool WriteWholeText(const std::string& hostPath, const std::string& text, std::string& error) {
  return WriteWhole(hostPath, text.data(), text.size(), error);
}
