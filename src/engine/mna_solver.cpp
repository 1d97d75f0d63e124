#include "engine/mna_solver.h"

#include <charconv>
#include <cmath>
#include <string>

namespace korvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The white space of a regular expression's \s: ASCII blanks plus the
// Unicode spaces that appear in pasted text (no-break, BOM, ideographic).
std::size_t spaceLength(const std::string& s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
  auto at = [&](std::size_t k) -> unsigned char {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
  };
  if (c == 0xC2 && at(i + 1) == 0xA0) return 2;                       // U+00A0
  if (c == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) return 3;  // U+FEFF
  if (c == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) return 3;  // U+3000
  if (c == 0xE2 && at(i + 1) == 0x80) {
    const unsigned char d = at(i + 2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
  }
  if (c == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0x9F) return 3;  // U+205F
  if (c == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) return 3;  // U+1680
  return 0;
}

// Matches ^\s*[-+]?(\d*\.?\d+) by hand: optional blanks and sign, then digits with at
// most one point, ending in a digit. Returns the number or none.
std::optional<double> parseLeadingNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = spaceLength(s, i);
    if (n == 0) break;
    i += n;
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  const std::size_t intStart = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  const std::size_t intEnd = i;
  std::size_t fracEnd = intEnd;
  if (intEnd < s.size() && s[intEnd] == '.' && intEnd + 1 < s.size() && isDigit(s[intEnd + 1])) {
    fracEnd = intEnd + 1;
    while (fracEnd < s.size() && isDigit(s[fracEnd])) ++fracEnd;
  }
  if (fracEnd == intEnd && intEnd == intStart) return std::nullopt;
  // from_chars ignores the locale, which a Qt application sets from the environment.
  double v = 0;
  std::from_chars(s.data() + intStart, s.data() + fracEnd, v);
  return negative ? -v : v;
}

}  // namespace

std::optional<double> parseFloatLike(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return parseLeadingNumber(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> parseFloatLike(const Json* value) {
  if (!value) return std::nullopt;
  return parseFloatLike(*value);
}

double pfOr(const Json* value, double fallback) {
  const std::optional<double> v = parseFloatLike(value);
  if (!v || *v == 0 || std::isnan(*v)) return fallback;
  return *v;
}

double pfOr(const Json& value, double fallback) { return pfOr(&value, fallback); }

double propOr(const CompInstance& comp, const char* key, double fallback) {
  if (!comp.props.is_object()) return fallback;
  auto it = comp.props.find(key);
  if (it == comp.props.end()) return fallback;
  return pfOr(&*it, fallback);
}

}  // namespace korvane
