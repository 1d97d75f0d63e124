#include "engine/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace korvane {

namespace {

std::string shortest(double x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

std::string nonFinite(double x) {
  if (std::isnan(x)) return "NaN";
  return x > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

double roundTo(double x, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = x * scale;
  // A value too large to scale has no fractional digits to round away.
  if (!std::isfinite(scaled)) return x;
  return std::round(scaled) / scale;
}

double finiteFigure(double x) {
  if (std::isnan(x)) return 0;
  constexpr double kMax = std::numeric_limits<double>::max();
  return std::clamp(x, -kMax, kMax);
}

std::string jsNum(double x) {
  if (!std::isfinite(x)) return nonFinite(x);
  if (x == std::round(x) && std::fabs(x) < 1e21) {
    if (x == 0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
  }
  return shortest(x);
}

std::string doubleText(double x) {
  if (!std::isfinite(x)) return nonFinite(x);
  if (x == std::round(x) && std::fabs(x) < 1e21) return jsNum(x) + ".0";
  return shortest(x);
}

std::string toFixed(double x, int decimals) {
  if (!std::isfinite(x)) return nonFinite(x);
  // The exact decimal expansion of a double has at most ~1075 digits after the point.
  std::vector<char> buf(1500);
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                               std::chars_format::fixed, 1100);
  std::string digits(buf.data(), r.ptr);
  const std::size_t point = digits.find('.');
  std::string intPart = digits.substr(0, point);
  std::string frac = digits.substr(point + 1);
  const bool roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
  std::string kept = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
      kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      intPart.insert(intPart.begin(), '0');  // one more integer digit
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  const std::size_t intLen = intPart.size();
  std::string out = kept.substr(0, intLen);
  if (decimals > 0) out += "." + kept.substr(intLen);
  const bool zero = out.find_first_not_of("0.") == std::string::npos;
  return (std::signbit(x) && !zero ? "-" : "") + out;
}

}  // namespace korvane
