// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: embeds the glyphs of code page 437 from PSF console fonts.
//   qvfontgen OUT.cpp --tall FONT... --small FONT...
// Each code takes its glyph from the first font of its list whose Unicode table has the
// character; the few 8 x 8 glyphs no small font has are shrunk from the 8 x 16 ones. A code
// still missing fails the build, so the tables are never silently short.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace {

struct PsfFont {
  std::string path;
  int rows = 0;
  std::vector<uint8_t> glyphs;          // rows bytes per glyph, 8 pixels wide
  std::map<char32_t, size_t> glyphOf;   // code point -> glyph index
};

bool ReadGzip(const std::string& path, std::vector<uint8_t>& data) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  int n = 0;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
  const bool ok = n == 0;
  gzclose(file);
  return ok;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// PSF1 table: per glyph 16-bit code points, FFFE starts sequences (ignored), FFFF ends it.
void ReadPsf1Table(const std::vector<uint8_t>& d, size_t at, size_t count, PsfFont& font) {
  for (size_t glyph = 0; glyph < count && at + 1 < d.size(); ++glyph) {
    bool inSequence = false;
    while (at + 1 < d.size()) {
      const char32_t c = d[at] | d[at + 1] << 8;
      at += 2;
      if (c == 0xFFFF) break;
      if (c == 0xFFFE) inSequence = true;
      if (!inSequence) font.glyphOf.emplace(c, glyph);
    }
  }
}

// PSF2 table: per glyph UTF-8 characters, FE starts sequences (ignored), FF ends it.
void ReadPsf2Table(const std::vector<uint8_t>& d, size_t at, size_t count, PsfFont& font) {
  for (size_t glyph = 0; glyph < count && at < d.size(); ++glyph) {
    bool inSequence = false;
    while (at < d.size()) {
      const uint8_t lead = d[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
      if (at + length > d.size()) return;
      char32_t c = length == 1 ? lead : lead & (0x7F >> length);
      for (size_t i = 1; i < length; ++i) c = c << 6 | (d[at + i] & 0x3F);
      at += length;
      if (!inSequence) font.glyphOf.emplace(c, glyph);
    }
  }
}

bool LoadFont(const std::string& path, PsfFont& font) {
  std::vector<uint8_t> d;
  if (!ReadGzip(path, d)) {
    std::fprintf(stderr, "qvfontgen: cannot read %s\n", path.c_str());
    return false;
  }
  font.path = path;
  size_t count = 0;
  size_t start = 0;
  bool psf1 = d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04;
  bool psf2 = d.size() >= 32 && Le32(d, 0) == 0x864AB572u;
  bool hasTable = false;
  if (psf1) {
    count = (d[2] & 0x01) ? 512 : 256;
    font.rows = d[3];
    start = 4;
    hasTable = (d[2] & 0x06) != 0;
  } else if (psf2) {
    start = Le32(d, 8);
    hasTable = (Le32(d, 12) & 1) != 0;
    count = Le32(d, 16);
    font.rows = static_cast<int>(Le32(d, 24));
    if (Le32(d, 28) != 8 || Le32(d, 20) != static_cast<uint32_t>(font.rows)) {
      std::fprintf(stderr, "qvfontgen: %s is not 8 pixels wide\n", path.c_str());
      return false;
    }
  } else {
    std::fprintf(stderr, "qvfontgen: %s is not a PSF font\n", path.c_str());
    return false;
  }
  const size_t bytes = count * static_cast<size_t>(font.rows);
  if (!hasTable || d.size() < start + bytes) {
    std::fprintf(stderr, "qvfontgen: %s is short or has no Unicode table\n", path.c_str());
    return false;
  }
  font.glyphs.assign(d.begin() + static_cast<long>(start),
                     d.begin() + static_cast<long>(start + bytes));
  if (psf1) ReadPsf1Table(d, start + bytes, count, font);
  else ReadPsf2Table(d, start + bytes, count, font);
  return true;
}

// Code page 437 names pointers for codes 10h and 11h that the console fonts have only as
// the geometric triangles; some fonts even give those the arrow glyph of codes 1Ah and 1Bh.
std::vector<char32_t> Candidates(char32_t c) {
  if (c == 0x25BA) return {c, 0x25B6, 0x25B8};
  if (c == 0x25C4) return {c, 0x25C0, 0x25C2};
  return {c};
}

// True when the glyph is what the font shows for some other code of code page 437.
bool ShownByAnotherCode(const PsfFont& font, size_t glyph, char32_t c) {
  for (int code = 1; code < 256; ++code) {
    const char32_t other = GlyphCodePointFromCp437(static_cast<unsigned char>(code));
    const auto hit = font.glyphOf.find(other);
    if (other != c && hit != font.glyphOf.end() && hit->second == glyph) return true;
  }
  return false;
}

const uint8_t* FindGlyph(const std::vector<PsfFont>& fonts, int rows, char32_t c) {
  for (char32_t candidate : Candidates(c)) {
    for (const PsfFont& font : fonts) {
      const auto hit = font.glyphOf.find(candidate);
      if (font.rows != rows || hit == font.glyphOf.end()) continue;
      if (candidate != c && ShownByAnotherCode(font, hit->second, c)) continue;
      return &font.glyphs[hit->second * static_cast<size_t>(rows)];
    }
  }
  return nullptr;
}

// Fills 256 glyphs of `rows` bytes from `fonts`; a code none of them has is taken from the
// `taller` fonts (twice the rows) with each pair of rows merged. False when a code is missing.
bool BuildTable(const std::vector<PsfFont>& fonts, const std::vector<PsfFont>& taller, int rows,
                std::vector<uint8_t>& table) {
  table.assign(256 * static_cast<size_t>(rows), 0);
  bool complete = true;
  for (int code = 1; code < 256; ++code) {
    const char32_t c = GlyphCodePointFromCp437(static_cast<unsigned char>(code));
    uint8_t* out = &table[static_cast<size_t>(code * rows)];
    if (const uint8_t* glyph = FindGlyph(fonts, rows, c)) {
      for (int r = 0; r < rows; ++r) out[r] = glyph[r];
    } else if (const uint8_t* tall = FindGlyph(taller, 2 * rows, c)) {
      for (int r = 0; r < rows; ++r) out[r] = tall[2 * r] | tall[2 * r + 1];
    } else {
      std::fprintf(stderr, "qvfontgen: no %d-row glyph for code %02X (U+%04X)\n", rows, code,
                   static_cast<unsigned>(c));
      complete = false;
    }
  }
  return complete;
}

void WriteTable(std::FILE* out, const char* name, const char* rowsName,
                const std::vector<uint8_t>& table, int rows) {
  std::fprintf(out, "\nconst uint8_t %s[256][%s] = {\n", name, rowsName);
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "    {");
    for (int r = 0; r < rows; ++r)
      std::fprintf(out, "0x%02X%s", table[static_cast<size_t>(code * rows + r)],
                   r + 1 < rows ? ", " : "");
    std::fprintf(out, "},  // %02X\n", code);
  }
  std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qvfontgen OUT.cpp --tall FONT... --small FONT...\n");
    return 2;
  }
  std::vector<PsfFont> tall;
  std::vector<PsfFont> small;
  std::vector<PsfFont>* list = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tall") {
      list = &tall;
    } else if (arg == "--small") {
      list = &small;
    } else if (list == nullptr) {
      std::fprintf(stderr, "qvfontgen: %s given before --tall or --small\n", arg.c_str());
      return 2;
    } else {
      PsfFont font;
      if (!LoadFont(arg, font)) return 1;
      list->push_back(std::move(font));
    }
  }
  std::vector<uint8_t> tallTable;
  std::vector<uint8_t> smallTable;
  const bool tallOk = BuildTable(tall, {}, 16, tallTable);
  const bool smallOk = BuildTable(small, tall, 8, smallTable);
  if (!tallOk || !smallOk) return 1;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "qvfontgen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fprintf(out, "// Generated at build time by qvfontgen from the console fonts; do not edit.\n");
  std::fprintf(out, "#include \"platform/screen/font.h\"\n");
  WriteTable(out, "TallGlyphs", "TallGlyphRows", tallTable, 16);
  WriteTable(out, "SmallGlyphs", "SmallGlyphRows", smallTable, 8);
  const bool written = std::fclose(out) == 0;
  return written ? 0 : 1;
}
