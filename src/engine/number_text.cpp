#include "engine/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace korvane {

namespace {

// The shortest digits that read back as x, laid out as a script engine writes numbers: plain
// decimals for exponents from -7 to 20 ("0.0005", "123456"), otherwise a mantissa and an
// exponent without leading zeros ("1e-7", "1.5e+21"). The library's own shortest form would
// write "5e-04" for 0.0005.
std::string shortest(double x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  const std::string sci(buf, r.ptr);
  const std::size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exp = std::stoi(sci.substr(e + 1));  // x = d.ddd × 10^exp
  const int k = static_cast<int>(digits.size());
  const int n = exp + 1;  // position of the decimal point after the first digit
  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, static_cast<std::size_t>(n)) + "." +
          digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += (exp < 0 ? "e-" : "e+") + std::to_string(std::abs(exp));
  }
  return (std::signbit(x) ? "-" : "") + out;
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
  if (x == 0) return "0";  // -0 too
  return shortest(x);
}

std::string doubleText(double x) {
  if (!std::isfinite(x)) return nonFinite(x);
  if (x == std::round(x) && std::fabs(x) < 1e21) return jsNum(x) + ".0";
  return shortest(x);
}

std::string toFixed(double x, int decimals) {
  if (!std::isfinite(x)) return nonFinite(x);
  // Printed exactly: x is a whole number times 2^(e - 53), whose expansion ends within
  // 53 - e places after the point (at most 1074), and one digit more decides the rounding.
  int e = 0;
  std::frexp(x, &e);
  const int places = std::max(decimals + 1, std::min(53 - e, 1100));
  std::vector<char> buf(1500);
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                               std::chars_format::fixed, places);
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
