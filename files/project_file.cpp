// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/project_file.h"

#include <algorithm>
#include <cmath>

#include "platform/dos/dos_files.h"

namespace {

constexpr size_t SignatureLength = 12;
constexpr uint8_t FormatVersion = 1;
constexpr size_t PointRecordBytes = 14;
constexpr size_t OptionBytes = 8;
// The longest file the reader ever needs: two 255-character names and 65535 point records.
constexpr size_t LongestNeeded = 17 + 2 * 255 + PointRecordBytes * 65535 + OptionBytes;
constexpr uint8_t MinFrames = 3;
constexpr uint8_t MaxFrames = 100;

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

constexpr size_t MaxNameLength = 255;

bool NamesFit(const AppState& app) {
  return app.images[1].fileName.size() <= MaxNameLength && app.images[2].fileName.size() <= MaxNameLength;
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  const size_t length = std::min<size_t>(name.size(), MaxNameLength);
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
}

// Reads the file's fields in order and says when one is not there.
class Cursor {
 public:
  Cursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool Has(size_t count) const { return count <= size_ - pos_; }
  uint8_t Byte() { return bytes_[pos_++]; }
  uint16_t Word() {
    const uint16_t value = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
  }
  std::string Text(size_t count) {
    std::string text(reinterpret_cast<const char*>(bytes_ + pos_), count);
    pos_ += count;
    return text;
  }
  void Skip(size_t count) { pos_ += count; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
};

bool ReadName(Cursor& in, std::string& name) {
  if (!in.Has(1)) return false;
  const uint8_t length = in.Byte();
  if (!in.Has(length)) return false;
  name = in.Text(length);
  return true;
}

ControlPoint ReadPoint(Cursor& in) {
  ControlPoint p;
  p.startX = static_cast<int16_t>(in.Word());
  p.startY = static_cast<int16_t>(in.Word());
  p.endX = static_cast<int16_t>(in.Word());
  p.endY = static_cast<int16_t>(in.Word());
  p.startTransl = static_cast<float>(Real(in.Word()) / 10000.0L);
  p.endTransl = static_cast<float>(Real(in.Word()) / 10000.0L);
  p.radius = static_cast<int16_t>(in.Word());
  return p;
}

// A frame count outside 3 ... 100 would write the end frame over the source images (0) or
// never end a playback pass (255); a divisor of 0 would leave frames 1 and N unwritten; a
// blend window the dialog cannot produce falls back to its defaults.
void BringOptionsIntoRange(ProjectContent& c) {
  c.frameCount = std::clamp(c.frameCount, MinFrames, MaxFrames);
  if (c.displayScale == 0) c.displayScale = 1;
  if (!(0 <= c.startBlend && c.startBlend < c.endBlend && c.endBlend <= 1)) {
    c.startBlend = 0.25L;
    c.endBlend = 0.75L;
  }
}

void ApplyToApp(const ProjectContent& c) {
  App.images[1].fileName = c.imageNames[1];
  App.images[2].fileName = c.imageNames[2];
  App.pointCount = c.pointCount;
  std::copy(c.points.begin() + 1, c.points.begin() + 1 + c.pointCount, App.points.begin() + 1);
  App.frameCount = c.frameCount;
  App.displayScale = c.displayScale;
  App.startBlend = c.startBlend;
  App.endBlend = c.endBlend;
}

// The first bytes of the open file, as many as the reader can need; false on a read error.
bool ReadFileStart(uint16_t handle, std::vector<uint8_t>& bytes) {
  const int32_t length = FileLength(handle);
  if (FileError != 0 || length < 0) return false;
  bytes.resize(std::min<size_t>(static_cast<size_t>(length), LongestNeeded));
  SeekFile(handle, 0);
  if (FileError != 0) return false;
  for (size_t done = 0; done < bytes.size();) {
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(bytes.size() - done, 32768));
    ReadBlock(handle, n, bytes.data() + done);
    if (FileError != 0) return false;
    done += n;
  }
  return true;
}

bool WriteAll(uint16_t handle, const uint8_t* data, size_t count) {
  for (size_t done = 0; done < count;) {
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(count - done, 32768));
    WriteBlock(handle, n, data + done);
    if (FileError != 0) return false;
    done += n;
  }
  return true;
}

// A project saved over a longer one keeps the longer file's last bytes, as writing over it
// from its start would: they go from the old file (opened as the save would open it) to the
// new one. True when there was nothing to copy.
bool CopyOldTail(const std::string& name, uint16_t to, size_t from) {
  uint16_t old = 0;
  if (!OpenFile(old, name)) return true;
  const int32_t length = FileLength(old);
  bool ok = FileError == 0;
  if (ok && static_cast<size_t>(length) > from) {
    SeekFile(old, static_cast<int32_t>(from));
    ok = FileError == 0;
    std::vector<uint8_t> block(32768);
    for (size_t left = static_cast<size_t>(length) - from; ok && left > 0;) {
      const uint16_t n = static_cast<uint16_t>(std::min(left, block.size()));
      ReadBlock(old, n, block.data());
      ok = FileError == 0 && WriteAll(to, block.data(), n);
      left -= n;
    }
  }
  const uint8_t error = FileError;
  CloseFile(old);
  FileError = error;
  return ok;
}

}  // namespace

Real RoundToReal48(long double value) {
  if (value == 0 || !std::isfinite(value)) return value;
  int exponent = 0;
  const long double significand = std::frexp(value, &exponent);  // 0.5 <= |s| < 1
  return std::ldexp(std::round(std::ldexp(significand, 40)), exponent - 40);
}

uint16_t ScaledFraction(long double fraction) {
  const long double scaled = static_cast<long double>(static_cast<Real>(fraction) * 10000.0L);
  if (!std::isfinite(scaled)) return 0;
  const long double rounded = std::nearbyint(scaled);  // the default mode: halves to even
  // Only the low 16 bits reach the file; fmod keeps huge values from overflowing the cast.
  const long double low = std::fmod(rounded, 65536.0L);
  return static_cast<uint16_t>(static_cast<int32_t>(low < 0 ? low + 65536.0L : low));
}

std::vector<uint8_t> EncodeProject(const AppState& app) {
  std::vector<uint8_t> out(app.productName.begin(), app.productName.end());
  out.resize(SignatureLength, ' ');
  out.push_back(FormatVersion);
  PutName(out, app.images[1].fileName);
  PutName(out, app.images[2].fileName);
  const uint16_t count = std::min<uint16_t>(app.pointCount, MaxPoints);
  PutWord(out, count);
  for (int i = 1; i <= count; ++i) {
    const ControlPoint& p = app.points[i];
    for (int16_t v : {p.startX, p.startY, p.endX, p.endY}) PutWord(out, static_cast<uint16_t>(v));
    PutWord(out, ScaledFraction(p.startTransl));
    PutWord(out, ScaledFraction(p.endTransl));
    PutWord(out, static_cast<uint16_t>(p.radius));
  }
  PutWord(out, app.frameCount);
  PutWord(out, app.displayScale);
  PutWord(out, ScaledFraction(static_cast<long double>(app.startBlend)));
  PutWord(out, ScaledFraction(static_cast<long double>(app.endBlend)));
  return out;
}

ProjectRead DecodeProject(const uint8_t* bytes, size_t size, ProjectContent& content) {
  Cursor in(bytes, size);
  if (!in.Has(SignatureLength + 1)) return ProjectRead::Truncated;
  in.Skip(SignatureLength);  // the signature is not examined
  if (in.Byte() > FormatVersion) return ProjectRead::NewerVersion;
  ProjectContent c;
  if (!ReadName(in, c.imageNames[1]) || !ReadName(in, c.imageNames[2]) || !in.Has(2)) {
    return ProjectRead::Truncated;
  }
  const uint16_t count = in.Word();
  if (!in.Has(PointRecordBytes * count + OptionBytes)) return ProjectRead::Truncated;
  if (count <= MaxPoints) {
    c.pointCount = count;
    for (int i = 1; i <= count; ++i) c.points[i] = ReadPoint(in);
  } else {
    in.Skip(PointRecordBytes * count);  // more than the table holds: no points at all
  }
  c.frameCount = static_cast<uint8_t>(in.Word() & 0xFF);
  c.displayScale = static_cast<uint8_t>(in.Word() & 0xFF);
  c.startBlend = RoundToReal48(static_cast<long double>(Real(in.Word()) / 10000.0L));
  c.endBlend = RoundToReal48(static_cast<long double>(Real(in.Word()) / 10000.0L));
  BringOptionsIntoRange(c);
  content = c;
  return ProjectRead::Ok;
}

ProjectRead ReadProject(uint16_t handle) {
  std::vector<uint8_t> bytes;
  if (!ReadFileStart(handle, bytes)) return ProjectRead::Truncated;
  ProjectContent content;
  const ProjectRead result = DecodeProject(bytes.data(), bytes.size(), content);
  if (result == ProjectRead::Ok) ApplyToApp(content);
  return result;
}

bool WriteProjectFile(const std::string& name) {
  // A name field holds 255 characters; a cut name would load another picture, or none.
  if (!NamesFit(App)) return false;
  const std::vector<uint8_t> bytes = EncodeProject(App);
  uint16_t handle = 0;
  // Whole or not at all: the project saved before stays loadable until the new one is
  // complete, also when the disk fills or the program is ended in between.
  if (!CreateFileWhole(handle, name)) return false;
  if (!WriteAll(handle, bytes.data(), bytes.size()) || !CopyOldTail(name, handle, bytes.size())) {
    AbandonFile(handle);
    return false;
  }
  return CommitFile(handle);
}
