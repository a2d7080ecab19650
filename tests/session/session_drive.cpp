// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/session_drive.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_state.h"
#include "files/project_file.h"

namespace {

namespace fs = std::filesystem;

// Lays out a scratch folder as two drives and fills it with copied and generated files. The
// generated ones are built in memory: LittleEndian appends the number fields for Bitmap, and
// ProjectWithoutPictures encodes an AppState. PrepareSessionDrive creates the folders before it
// copies or writes, because the files need them to exist.
bool WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The lowest byte goes first: 1078 (0x436) in four bytes becomes 36 04 00 00. The value has 32
// bits, so bytes may be at most 4.
void LittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An uncompressed bitmap of the given depth with a plain 40-byte header.
std::vector<uint8_t> Bitmap(uint32_t width, uint32_t height, uint16_t bits) {
  const uint32_t palette = bits == 8 ? 1024 : 0;
  // Rows are padded to a multiple of four bytes by integer division: 5 pixels at 8 bits give (5 +
  // 3) / 4 * 4 = 8.
  const uint32_t rowBytes = (width * bits / 8 + 3) / 4 * 4;
  const uint32_t offset = 54 + palette;
  std::vector<uint8_t> b = {'B', 'M'};
  LittleEndian(b, offset + rowBytes * height, 4);
  LittleEndian(b, 0, 4);
  LittleEndian(b, offset, 4);
  LittleEndian(b, 40, 4);
  LittleEndian(b, width, 4);
  LittleEndian(b, height, 4);
  LittleEndian(b, 1, 2);
  LittleEndian(b, bits, 2);
  // Six zero fields complete the 40-byte header. Zero compression means plain pixels, and a zero
  // colour count means the full palette at 8 bits.
  for (int i = 0; i < 6; ++i) LittleEndian(b, 0, 4);
  for (uint32_t i = 0; i < palette / 4; ++i) LittleEndian(b, i * 0x010101u, 4);
  for (uint32_t i = 0; i < rowBytes * height; ++i) b.push_back(static_cast<uint8_t>(i * 31));
  return b;
}

// The project the session writer knows as C:\PROG\NOIMG.QVX: three points on its grid,
// four frames, pictures that do not exist.
std::vector<uint8_t> ProjectWithoutPictures() {
  AppState app;
  app.images[1].fileName = "C:\\PROG\\GONE1.BMP";
  app.images[2].fileName = "C:\\PROG\\GONE2.BMP";
  app.frameCount = 4;
  // Must agree with the points the Writer constructor in session_script.cpp lists for this
  // project, or its clicks would miss them: GridX(1) = 16 + 32 = 48, GridY(1) = 45 + 32 = 77.
  const int starts[3][2] = {{48, 77}, {144, 109}, {272, 205}};  // screen positions
  app.pointCount = 3;
  for (int i = 0; i < 3; ++i) {
    ControlPoint& p = app.points[static_cast<size_t>(i + 1)];
    p.startX = static_cast<int16_t>(starts[i][0]);
    p.startY = static_cast<int16_t>(starts[i][1] - app.toolbarHeight - 1);
    p.endX = static_cast<int16_t>(starts[i][0] + 5);
    p.endY = static_cast<int16_t>(p.startY + 7);
  }
  return EncodeProject(app);
}

}  // namespace

bool PrepareSessionDrive(const std::string& root, const std::string& programFile, SessionDrive& drive) {
  const fs::path base = root;
  drive.root = root;
  drive.driveC = (base / "c").string();
  drive.driveD = (base / "d").string();
  const fs::path prog = base / "c" / "PROG";
  drive.program = (prog / "qvelor").string();
  std::error_code error;
  for (const fs::path& folder : {prog, base / "c" / "PROJ", base / "d" / "Long Folder Name", base / "tmp", base / "home"})
    fs::create_directories(folder, error);
  const fs::path programDir = fs::path(programFile).parent_path();
  const fs::path assets = fs::path(QV_SOURCE_DIR) / "assets";
  const std::pair<fs::path, fs::path> copies[] = {{programFile, prog / "qvelor"},
                                                  {programDir / "qvelor.txt", prog / "qvelor.txt"},
                                                  {assets / "FACE.BMP", prog / "FACE.BMP"},
                                                  {assets / "CAT.BMP", prog / "CAT.BMP"},
                                                  {assets / "CAT.BMP", base / "d" / "Long Folder Name" / "cat.bmp"}};
  // Existing files are overwritten, so a root can be laid out again; the first failed copy ends
  // the preparation.
  for (const auto& [from, to] : copies) {
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
      std::fprintf(stderr, "random session: cannot copy %s: %s\n", from.c_str(), error.message().c_str());
      return false;
    }
  }
  std::vector<uint8_t> newer = ProjectWithoutPictures();
  // Index 12 depends on the layout EncodeProject writes and must follow it if that changes.
  newer[12] = 2;  // a version the program does not know
  // The chain stops at the first failed write. The session script counts on BAD.BMP and SMALL.BMP
  // being refused as end pictures.
  const bool written = WriteBytes(prog / "BAD.BMP", Bitmap(16, 4, 8)) &&
                       WriteBytes(prog / "SMALL.BMP", Bitmap(160, 120, 24)) &&
                       WriteBytes(prog / "NOIMG.QVX", ProjectWithoutPictures()) &&
                       WriteBytes(prog / "NEWER.QVX", newer) && WriteBytes(base / "d" / "README.TXT", {'x'});
  if (!written) std::fprintf(stderr, "random session: cannot write into %s\n", root.c_str());
  return written && !error;
}
