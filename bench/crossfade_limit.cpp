// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: the least any morph of this pair must do. A plain cross-dissolve of two 24-bit
// bitmaps into 100 bitmap files on N threads, a frame per thread: one multiply-add per channel
// per pixel into the thread's own file buffer, and the file in a single write.
// Usage: crossfade-limit START.BMP END.BMP OUTDIR THREADS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Frames = 100;

struct File {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};

File ReadFile(const char* path) {
  File file;
  const int fd = open(path, O_RDONLY);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    if (fd >= 0) close(fd);
    return file;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  file.bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
  file.size = read(fd, file.bytes.get(), size) == static_cast<ssize_t>(size) ? size : 0;
  close(fd);
  return file;
}

uint32_t Le(const uint8_t* b) {
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

bool WriteWhole(const std::string& path, const uint8_t* bytes, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes, size) == static_cast<ssize_t>(size);
  return close(fd) == 0 && ok;
}

// Kept apart, so that the compiler knows the three arrays do not overlap.
void Dissolve(const uint8_t* __restrict s, const uint8_t* __restrict e, uint8_t* __restrict out, size_t bytes,
              int w) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(s[i] + (((e[i] - s[i]) * w) >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: crossfade-limit START.BMP END.BMP OUTDIR THREADS\n");
    return 2;
  }
  const File start = ReadFile(argv[1]);
  const File end = ReadFile(argv[2]);
  if (start.size < 54 || start.size != end.size || Le(start.bytes.get() + 10) > start.size) {
    std::fprintf(stderr, "crossfade-limit: two bitmaps of the same size are needed\n");
    return 1;
  }
  const std::string folder = argv[3];
  const int threads = std::max(1, std::atoi(argv[4]));
  const size_t offset = Le(start.bytes.get() + 10);
  const uint8_t* s = start.bytes.get();
  const uint8_t* e = end.bytes.get();
  std::atomic<int> next{1};
  std::atomic<bool> failed{false};
  auto work = [&] {
    // Each thread's pages are its own, faulted in by the thread that writes them.
    std::unique_ptr<uint8_t[]> file = std::make_unique_for_overwrite<uint8_t[]>(start.size);
    uint8_t* out = file.get();
    std::copy(s, s + offset, out);
    for (int k = next++; k <= Frames; k = next++) {
      // The end image's weight in 1/256: s + (e - s) * w / 256 for every byte.
      const int w = ((k - 1) * 256 + (Frames - 1) / 2) / (Frames - 1);
      Dissolve(s + offset, e + offset, out + offset, start.size - offset, w);
      const std::string name = folder + "/frame" + (k < 10 ? "0" : "") + std::to_string(k) + ".bmp";
      if (!WriteWhole(name, out, start.size)) failed = true;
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
