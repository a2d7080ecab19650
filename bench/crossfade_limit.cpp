// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: the least any morph of this pair must do. A plain cross-dissolve of two 24-bit
// bitmaps into 100 bitmap files, each built in memory and written in one write under a
// temporary name that is then renamed, as qvelor-render writes its files, on N threads.
// Usage: crossfade-limit START.BMP END.BMP OUTDIR THREADS
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int Frames = 100;

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Le(const Bytes& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

bool WriteWhole(const std::string& folder, const std::string& name, const Bytes& file) {
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), (folder + "/" + name).c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: crossfade-limit START.BMP END.BMP OUTDIR THREADS\n");
    return 2;
  }
  const Bytes start = ReadFile(argv[1]);
  const Bytes end = ReadFile(argv[2]);
  if (start.size() < 54 || start.size() != end.size()) {
    std::fprintf(stderr, "crossfade-limit: two bitmaps of the same size are needed\n");
    return 1;
  }
  const std::string folder = argv[3];
  const int threads = std::max(1, std::atoi(argv[4]));
  const size_t offset = Le(start, 10);
  std::atomic<int> next{1};
  std::atomic<bool> failed{false};
  auto work = [&] {
    Bytes file(start.size());
    std::copy(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(offset), file.begin());
    for (int k = next++; k <= Frames; k = next++) {
      const double t = (k - 1) / double(Frames - 1);
      // A table per frame, as the morph has one: the same rounding for every pixel.
      uint8_t table[256][256];
      for (int s = 0; s < 256; ++s)
        for (int e = 0; e < 256; ++e) table[s][e] = static_cast<uint8_t>(std::lrint(s * (1 - t) + e * t));
      for (size_t i = offset; i < file.size(); ++i) file[i] = table[start[i]][end[i]];
      const std::string name = "frame" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".bmp";
      if (!WriteWhole(folder, name, file)) failed = true;
    }
  };
  std::vector<std::thread> workers;
  for (int i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  if (failed) {
    std::fprintf(stderr, "crossfade-limit: a frame could not be written\n");
    return 1;
  }
  return 0;
}
