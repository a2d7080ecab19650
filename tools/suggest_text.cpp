// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Writes control points as lines of seven numbers and reads such lines back. ParsePointsText cuts
// the text into lines, splits each with Fields, checks five whole numbers with WholeNumber and two
// decimals with Fraction, and appends a point only once its whole line has passed. The first bad
// line ends the parse, and the points read before it stay in the vector. The names stand in field
// order, so that an error can name its field by index.
constexpr const char* FieldNames[7] = {"sx", "sy", "ex", "ey", "radius", "t0", "t1"};

// The views point into the caller's text and last only as long as it does. A run of separators
// yields no empty field, so every field has a first character.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

// The stop == end test refuses a number with a tail, such as 12x. A number outside low ... high is
// still left in value, so value counts only on true.
bool WholeNumber(std::string_view text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, value);
  return code == std::errc() && stop == end && value >= low && value <= high;
}

// A plain decimal: digits, at most one point, no sign, exponent or blanks (strtod's locale and
// its hexadecimal and infinity forms are not wanted in a file people edit).
bool Fraction(std::string_view text, double& value) {
  if (text.empty() || text.size() > 32) return false;
  bool point = false, digit = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  // A lone point gets through the loop above, but holds no number.
  if (!digit) return false;
  const char* end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, value);
  return code == std::errc() && stop == end && value >= 0 && value <= 1;
}

}  // namespace

std::string PointsText(const std::vector<ControlPoint>& points) {
  std::string out;
  char line[128];
  for (const ControlPoint& p : points) {
    std::snprintf(line, sizeof line, "%d %d %d %d %d %.4f %.4f\n", p.startX, p.startY, p.endX, p.endY, p.radius,
                  static_cast<double>(p.startTransl), static_cast<double>(p.endTransl));
    out += line;
  }
  return out;
}

bool ParsePointsText(std::string_view text, std::vector<ControlPoint>& points, std::string& error) {
  points.clear();
  size_t at = 0;
  // Skipped lines are counted too, so the number in a message matches what an editor shows.
  for (int number = 1; at < text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty() || fields[0][0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (fields.size() != 7) {
      error = where + "7 fields are needed (sx sy ex ey radius t0 t1), not " + std::to_string(fields.size());
      return false;
    }
    // Tested after the skip, so comments and blank lines use up none of the limit.
    if (points.size() == MaxPoints) {
      error = where + "more than " + std::to_string(MaxPoints) + " points";
      return false;
    }
    long whole[5] = {};
    for (int f = 0; f < 5; ++f) {
      if (!WholeNumber(fields[f], f == 4 ? 1 : 0, 32767, whole[f])) {
        error = where + FieldNames[f] + (f == 4 ? " must be a whole number 1 ... 32767" : " must be a whole number 0 ... 32767");
        return false;
      }
    }
    double t[2] = {};
    for (int f = 0; f < 2; ++f) {
      if (!Fraction(fields[5 + f], t[f])) {
        error = where + FieldNames[5 + f] + " must be a decimal 0 ... 1";
        return false;
      }
    }
    if (t[0] > t[1]) {
      error = where + "t0 must not come after t1";
      return false;
    }
    ControlPoint p;
    // Nothing is lost in the narrowing: WholeNumber has already held all five to 32767, the
    // largest int16_t.
    p.startX = static_cast<int16_t>(whole[0]);
    p.startY = static_cast<int16_t>(whole[1]);
    p.endX = static_cast<int16_t>(whole[2]);
    p.endY = static_cast<int16_t>(whole[3]);
    p.radius = static_cast<int16_t>(whole[4]);
    p.startTransl = static_cast<float>(t[0]);
    p.endTransl = static_cast<float>(t[1]);
    points.push_back(p);
  }
  return true;
}
