// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/names.h"

#include <cstdint>
#include <map>
#include <set>

#include "platform/cp437.h"

namespace {

constexpr size_t BaseLength = 8;
constexpr size_t ExtLength = 3;
// An alias is up to 3 characters of the name, '~' and 4 symbols of its hash: 34^4 tails keep
// collisions rare even among thousands of names with one stem (IMG_0001.JPEG ...). I and O
// are left out, so that a typed alias is not mistaken for 1 and 0.
constexpr size_t AliasStemLength = 3;
constexpr size_t AliasHashLength = 4;
constexpr char AliasSymbols[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr uint64_t AliasBase = sizeof AliasSymbols - 1;
// Past this many attempts a folder of millions of one stem gives up on uniqueness rather than
// searching on for ever.
constexpr uint32_t MaxAliasAttempts = 1u << 22;

// Upper case of 80h ... A5h. Letters with a capital in the code page take it; the others
// lose their accent as in DOS's own table.
constexpr unsigned char UpperHigh[0xA6 - 0x80] = {
    0x80, 0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, 0x8E, 0x8F,
    0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5};

// Decodes one UTF-8 sequence at text[pos]; false (and one byte consumed) when it is broken.
bool NextCodePoint(std::string_view text, size_t& pos, char32_t& codePoint) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return false;
  }
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    value = (value << 6) | (next & 0x3F);
  }
  pos += length;
  codePoint = value;
  return true;
}

// The code page 437 byte of a code point, 0 when it has none.
unsigned char Cp437Byte(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  return Cp437FromCodePoint(codePoint);
}

// One part of a host name in alias form: blanks and dots dropped, the rest upper-cased or '_'.
std::string AliasPart(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = 0;
    if (!NextCodePoint(text, pos, codePoint)) {
      out += '_';
      continue;
    }
    if (codePoint == ' ' || codePoint == '.') continue;
    unsigned char c = DosUpperChar(Cp437Byte(codePoint));
    out += (c != 0 && IsDosNameChar(c)) ? static_cast<char>(c) : '_';
  }
  return out;
}

struct Fields {
  std::string base;
  std::string ext;
};

// The two fields of a typed name or pattern, cut to their lengths, trailing blanks gone.
Fields SplitFields(std::string_view name, bool upper) {
  Fields fields;
  bool inExt = false;
  for (char ch : name) {
    if (ch == '.' && !inExt) {
      inExt = true;
      continue;
    }
    std::string& field = inExt ? fields.ext : fields.base;
    size_t limit = inExt ? ExtLength : BaseLength;
    if (ch == '*') {
      field.resize(limit, '?');
      continue;
    }
    if (field.size() < limit) field += upper ? static_cast<char>(DosUpperChar(static_cast<unsigned char>(ch))) : ch;
  }
  while (!fields.base.empty() && fields.base.back() == ' ') fields.base.pop_back();
  while (!fields.ext.empty() && fields.ext.back() == ' ') fields.ext.pop_back();
  return fields;
}

std::string Joined(const Fields& fields) {
  return fields.ext.empty() ? fields.base : fields.base + "." + fields.ext;
}

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

unsigned char DosUpperChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0x80 && c < 0xA6) return UpperHigh[c - 0x80];
  return c;
}

std::string DosUpper(std::string_view name) {
  std::string out(name);
  for (char& ch : out) ch = static_cast<char>(DosUpperChar(static_cast<unsigned char>(ch)));
  return out;
}

bool IsDosNameChar(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsValid83(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > BaseLength || ext.size() > ExtLength) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (std::string_view field : {base, ext}) {
    for (char ch : field) {
      unsigned char c = static_cast<unsigned char>(ch);
      if (!IsDosNameChar(c) || DosUpperChar(c) != c) return false;
    }
  }
  return true;
}

std::string DosFormOfHostName(std::string_view hostName) {
  std::string out;
  size_t pos = 0;
  while (pos < hostName.size()) {
    char32_t codePoint = 0;
    if (!NextCodePoint(hostName, pos, codePoint)) return {};
    unsigned char c = Cp437Byte(codePoint);
    if (c == 0) return {};
    out += static_cast<char>(DosUpperChar(c));
  }
  return out;
}

std::string MakeAlias(std::string_view hostName, uint32_t attempt) {
  size_t start = hostName.find_first_not_of('.');
  std::string_view rest = start == std::string_view::npos ? std::string_view() : hostName.substr(start);
  size_t dot = rest.rfind('.');
  std::string base = AliasPart(rest.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? std::string() : AliasPart(rest.substr(dot + 1));
  if (base.size() > AliasStemLength) base.resize(AliasStemLength);
  if (ext.size() > ExtLength) ext.resize(ExtLength);
  // FNV-1a over the whole host name, then the attempt: fixed, unlike std::hash.
  uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 0x100000001B3ull; };
  for (char ch : hostName) mix(static_cast<unsigned char>(ch));
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(attempt >> shift));
  hash ^= hash >> 32;
  std::string tail(AliasHashLength, '0');
  for (size_t i = AliasHashLength; i-- > 0; hash /= AliasBase) tail[i] = AliasSymbols[hash % AliasBase];
  std::string alias = base + "~" + tail;
  return ext.empty() ? alias : alias + "." + ext;
}

std::vector<std::string> AssignDosNames(const std::vector<std::string>& sortedHostNames,
                                        const std::map<std::string, std::string>& earlier) {
  std::vector<std::string> names(sortedHostNames.size());
  std::set<std::string> taken;
  std::set<std::string> present(sortedHostNames.begin(), sortedHostNames.end());
  for (size_t i = 0; i < sortedHostNames.size(); ++i) {
    auto shown = earlier.find(sortedHostNames[i]);
    if (shown != earlier.end() && taken.insert(shown->second).second) names[i] = shown->second;
  }
  for (size_t i = 0; i < sortedHostNames.size(); ++i) {
    if (!names[i].empty()) continue;
    std::string form = DosFormOfHostName(sortedHostNames[i]);
    if (IsValid83(form) && taken.insert(form).second) names[i] = form;
  }
  // A name that went away keeps its alias from being handed to another one, so that a DOS
  // path taken earlier never reaches a different file; its real name stays free for a new
  // file of that name.
  std::set<std::string> barred = taken;
  for (const auto& [hostName, dosName] : earlier) {
    if (present.count(hostName) == 0) barred.insert(dosName);
  }
  for (size_t i = 0; i < sortedHostNames.size(); ++i) {
    if (!names[i].empty()) continue;
    uint32_t attempt = 0;
    std::string alias = MakeAlias(sortedHostNames[i], attempt);
    while (barred.count(alias) != 0 && attempt < MaxAliasAttempts) alias = MakeAlias(sortedHostNames[i], ++attempt);
    barred.insert(alias);
    names[i] = alias;
  }
  return names;
}

std::string FcbForm(std::string_view name) {
  if (IsDotName(name)) {
    std::string out(name);
    out.resize(BaseLength + ExtLength, ' ');
    return out;
  }
  Fields fields = SplitFields(name, true);
  fields.base.resize(BaseLength, ' ');
  fields.ext.resize(ExtLength, ' ');
  return fields.base + fields.ext;
}

bool WildcardMatch(std::string_view pattern, std::string_view dosName) {
  std::string wanted = FcbForm(pattern);
  std::string actual = FcbForm(dosName);
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] != '?' && wanted[i] != actual[i]) return false;
  }
  return true;
}

std::string WithoutTrailingBlanks(std::string_view name) {
  size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

std::string LookupForm(std::string_view name) {
  std::string trimmed = WithoutTrailingBlanks(name);
  if (IsDotName(trimmed)) return trimmed;
  return Joined(SplitFields(name, true));
}

std::string CreationForm(std::string_view name) {
  Fields fields = SplitFields(name, false);
  if (fields.base.empty()) return {};
  for (const std::string& field : {fields.base, fields.ext}) {
    for (char ch : field) {
      if (!IsDosNameChar(DosUpperChar(static_cast<unsigned char>(ch)))) return {};
    }
  }
  return Joined(fields);
}
