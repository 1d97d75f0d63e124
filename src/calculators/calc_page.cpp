/*
 * Reads field texts into numbers, checks them against range rules and builds the view a page
 * returns. Text goes through parseField, then meetsRules; FieldChecks collects the keys of the
 * fields that fail. A page can then hand that set to CalcView::invalidFields, or show a guidance
 * message or its results; each of these three builders fills only its own parts of a new view.
 */
#include "calculators/calc_page.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace korvane {

namespace {

// std::isspace is undefined for negative values other than EOF, which a plain char may hold for
// non-ASCII bytes; hence the cast.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Digits [. digits] or . digits, then [e [sign] digits]; where the first significant digit
// stands relative to the point, for telling an overflow from an underflow.
bool isDecimal(std::string_view s, int* magnitude) {
  std::size_t i = 0;
  int intDigits = 0;
  int leadingFractionZeros = 0;
  bool seenNonZero = false;
  bool any = false;
  while (i < s.size() && isDigit(s[i])) {
    if (s[i] != '0') seenNonZero = true;
    // Leading zeros do not count: "007.5" has one integer digit.
    if (seenNonZero) ++intDigits;
    ++i;
    any = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      if (!seenNonZero && s[i] == '0') ++leadingFractionZeros;
      if (s[i] != '0') seenNonZero = true;
      ++i;
      any = true;
    }
  }
  if (!any) return false;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    while (i < s.size() && isDigit(s[i])) {
      // Growth stops once the value reaches 100000, so a long run of digits cannot overflow it.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (negative) exponent = -exponent;
  }
  if (i != s.size()) return false;
  // The power of ten of the first significant digit, before the exponent part is added: "123"
  // gives 2, "0.004" gives -3.
  const long lead = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
  *magnitude = static_cast<int>(lead + exponent);
  return true;
}

}  // namespace

std::optional<double> parseField(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return std::nullopt;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  bool negative = false;
  // The sign is taken off first because std::from_chars accepts no plus sign; a second sign then
  // fails isDecimal.
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (s == "Infinity") return sign * kInf;
  if (s == "NaN") return kNaN;
  int magnitude = 0;
  // Checked before std::from_chars, which would stop at the first odd character and read "12abc"
  // as 12, or accept "inf".
  if (!isDecimal(s, &magnitude)) return kNaN;
  double value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // std::from_chars reports overflow and underflow alike and leaves `value` alone, so the
  // magnitude decides: "1e400" has 400 and becomes infinity, "1e-400" has -400 and becomes zero.
  if (r.ec == std::errc::result_out_of_range) value = magnitude > 0 ? kInf : 0.0;
  return sign * value;
}

bool meetsRules(std::optional<double> value, std::initializer_list<FieldRule> rules) {
  if (!value || !std::isfinite(*value)) return false;
  const double v = *value;
  for (FieldRule rule : rules) {
    switch (rule) {
      case FieldRule::above0:
        if (!(v > 0)) return false;
        break;
      case FieldRule::atLeast0:
        if (!(v >= 0)) return false;
        break;
      case FieldRule::atMost1:
        if (!(v <= 1)) return false;
        break;
      case FieldRule::atMost100:
        if (!(v <= 100)) return false;
        break;
      case FieldRule::anyNumber:
        break;
    }
  }
  return true;
}

double FieldChecks::check(const std::string& key, std::optional<double> value,
                          std::initializer_list<FieldRule> rules) {
  if (meetsRules(value, rules)) return *value;
  invalid_.insert(key);
  return std::numeric_limits<double>::quiet_NaN();
}

double FieldChecks::require(const std::string& key, std::string_view text,
                            std::initializer_list<FieldRule> rules) {
  return check(key, parseField(text), rules);
}

double FieldChecks::optional(const std::string& key, std::string_view text, double fallback,
                             std::initializer_list<FieldRule> rules) {
  const std::optional<double> value = parseField(text);
  // Only blank text gets the fallback; "abc" parses to NaN and is marked as invalid.
  if (!value) return fallback;
  return check(key, value, rules);
}

CalcInputState CalcView::inputState(const std::string& id) const {
  const auto it = inputs.find(id);
  CalcInputState state = it != inputs.end() ? it->second : CalcInputState{};
  // Membership in `invalid` can only add the mark: a state already set invalid in `inputs` stays
  // so.
  if (invalid.contains(id)) state.invalid = true;
  return state;
}

CalcView CalcView::invalidFields(std::set<std::string> keys, std::string text) {
  CalcView view;
  view.invalid = std::move(keys);
  view.message = CalcMessage{std::move(text), false};
  return view;
}

CalcView CalcView::guidance(std::string text) {
  CalcView view;
  view.message = CalcMessage{std::move(text), true};
  return view;
}

CalcView CalcView::showing(CalcResults results) {
  CalcView view;
  view.results = std::move(results);
  return view;
}

CalcResultTile resultTile(std::string label, std::string value, std::string unit, bool computed,
                          std::optional<std::string> note) {
  CalcResultTile t;
  // Tone, badge, value size and wrap keep their defaults and can be set on the returned tile.
  t.label = std::move(label);
  t.value = std::move(value);
  t.unit = std::move(unit);
  t.computed = computed;
  t.note = std::move(note);
  return t;
}

}  // namespace korvane
