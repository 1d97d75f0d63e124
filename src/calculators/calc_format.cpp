/*
 * Turns doubles into the texts of result figures and method lines. The fmt functions first settle
 * values that are not finite, then pick a number of decimals from the magnitude and pass on to
 * fixedText or precisionText. precisionText rounds by hand on the exact decimal expansion, and eng
 * builds on it for resistances. powd stands apart: it computes a power, in integers where it can.
 */
#include "calculators/calc_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/number_text.h"

namespace korvane {

namespace {

constexpr char kDash[] = "\u2014";
constexpr char kInfinity[] = "\u221E";
constexpr char kOhm[] = "\u03A9";

// `lower` is the bound between the last two cases, 10 for fmtN and 1 for the others. The choice is
// made before rounding, so fmtN shows 99.96 with one decimal, as "100.0".
int decimalsByMagnitude(double value, int from100, int from10or1, int below, double lower) {
  const double m = std::fabs(value);
  if (m >= 100) return from100;
  if (m >= lower) return from10or1;
  return below;
}

// The exact decimal digits of |x| (no leading zeros) and the exponent of the first one.
struct ExactDigits {
  std::string digits;
  int exponent;
};

ExactDigits exactDigits(double x) {
  // A double's exact expansion has at most 767 significant digits.
  std::array<char, 1100> buf{};
  // With 800 digits after the point nothing is rounded here; the tail is filled with zeros, and
  // the buffer has room for the point and exponent too.
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                               std::chars_format::scientific, 800);
  const std::string sci(buf.data(), r.ptr);
  const std::size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  return {digits, std::stoi(sci.substr(e + 1))};
}

}  // namespace

std::string fixedText(double value, int decimals) {
  if (std::isfinite(value) && std::fabs(value) >= 1e21) return jsNum(value);
  return toFixed(value, std::clamp(decimals, 0, 100));
}

std::string precisionText(double value, int digits) {
  if (!std::isfinite(value)) return jsNum(value);
  digits = std::clamp(digits, 1, 100);
  const auto p = static_cast<std::size_t>(digits);
  std::string mantissa;
  int exponent = 0;
  if (value == 0) {
    mantissa = std::string(p, '0');
  } else {
    const ExactDigits exact = exactDigits(value);
    mantissa = exact.digits.substr(0, p);
    mantissa.resize(p, '0');
    exponent = exact.exponent;
    // Everything after the kept digits is at least half a unit exactly when it starts with 5
    // or more: the expansion is exact, so this rounds ties away from zero.
    if (exact.digits.size() > p && exact.digits[p] >= '5') {
      // Adds one to the kept digits, turning trailing nines into zeros. When all are nines the
      // number grows a place: 9.996 to 3 digits goes from 999 to 100 with exponent 1, and reads
      // "10.0".
      int i = digits - 1;
      while (i >= 0 && mantissa[static_cast<std::size_t>(i)] == '9')
        mantissa[static_cast<std::size_t>(i--)] = '0';
      if (i < 0) {
        mantissa.insert(mantissa.begin(), '1');
        mantissa.pop_back();
        ++exponent;
      } else {
        ++mantissa[static_cast<std::size_t>(i)];
      }
    }
  }
  std::string out;
  if (exponent < -6 || exponent >= digits) {
    out = mantissa.substr(0, 1);
    if (p > 1) out += "." + mantissa.substr(1);
    out += (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent));
  } else if (exponent >= 0) {
    const auto intLen = static_cast<std::size_t>(exponent + 1);
    out = mantissa.substr(0, intLen);
    if (intLen < p) out += "." + mantissa.substr(intLen);
  } else {
    // Puts in the zeros between the point and the first digit: 0.005 to 3 digits has exponent -3,
    // so two zeros go before 500.
    out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  }
  // The digits above come from the magnitude, so the sign is put back here; negative zero gets
  // none.
  return (value < 0 ? "-" : "") + out;
}

std::string fmtN(double value, std::optional<int> decimals) {
  if (!std::isfinite(value)) return kDash;
  return fixedText(value, decimals ? *decimals : decimalsByMagnitude(value, 0, 1, 2, 10));
}

std::string fmtFlc(double value, std::optional<int> decimals) {
  if (!std::isfinite(value)) return kDash;
  return fixedText(value, decimals ? *decimals : decimalsByMagnitude(value, 1, 2, 3, 1));
}

std::string fmtP(double value, std::optional<int> digits) {
  if (std::isfinite(value) && value == 0) return "0";
  const std::string text = fmtFlc(value, digits);
  // A small negative value rounded to zero still reads as negative.
  return std::isfinite(value) && value < 0 && text.front() != '-' ? "-" + text : text;
}

std::string fmt(double value) {
  if (!std::isfinite(value)) return kInfinity;
  if (value == 0) return "0";
  const double m = std::fabs(value);
  if (m >= 1000 || m < 0.01) return precisionText(value, 3);
  return fixedText(value, decimalsByMagnitude(value, 1, 2, 3, 1));
}

KiloScaled scaleKilo(double value) {
  if (std::fabs(value) >= 1000) return {value / 1000, "k"};
  return {value, ""};
}

std::string eng(double ohms) {
  if (ohms == 0) return std::string("0 ") + kOhm;
  struct Unit {
    double threshold;
    const char* prefix;
  };
  static constexpr std::array<Unit, 5> kUnits{{
      {1e9, "G"},
      {1e6, "M"},
      {1e3, "k"},
      {1, ""},
      {1e-3, "m"},
  }};
  const double m = std::fabs(ohms);
  for (const Unit& unit : kUnits) {
    // The units run from large to small, so the first threshold not above the magnitude wins: 4700
    // passes over G and M and becomes 4.7 with "k".
    if (m < unit.threshold) continue;
    const double q = ohms / unit.threshold;
    std::string number;
    if (q == std::trunc(q)) {
      number = jsNum(q);
    } else {
      // Shortest text of the 4-digit rounding, which keeps a point ("5.0").
      const std::string rounded = precisionText(q, 4);
      // Reading the rounded text back drops its padding zeros: 4.7 gives "4.700", then "4.7".
      double back = q;
      std::from_chars(rounded.data(), rounded.data() + rounded.size(), back);
      number = doubleText(back);
    }
    return number + " " + unit.prefix + kOhm;
  }
  return doubleText(ohms) + " " + kOhm;
}

std::string numText(double value) { return jsNum(value); }

namespace {

// base^exponent in 64-bit integers by squaring; none when a step would overflow.
std::optional<std::int64_t> exactPower(std::int64_t base, std::uint64_t exponent) {
  std::int64_t result = 1;
  while (true) {
    if (exponent & 1U) {
      if (__builtin_mul_overflow(result, base, &result)) return std::nullopt;
    }
    exponent >>= 1U;
    // Returning before the next squaring keeps an overflow that does not matter from spoiling the
    // result: 2^62 ends with `base` at 2^32, whose square would not fit.
    if (exponent == 0) return result;
    if (__builtin_mul_overflow(base, base, &base)) return std::nullopt;
  }
}

}  // namespace

double powd(double base, double exponent) {
  // Whole values inside the 64-bit range (2^63 itself is not).
  constexpr double kLimit = 9223372036854775808.0;
  // The bound is strict because converting 2^63 to a signed 64-bit integer is undefined.
  const bool wholeBase =
      std::isfinite(base) && base == std::trunc(base) && std::fabs(base) < kLimit;
  const bool wholeExponent =
      std::isfinite(exponent) && exponent == std::trunc(exponent) && exponent < kLimit;
  if (wholeBase && wholeExponent && exponent >= 0) {
    if (const auto exact =
            exactPower(static_cast<std::int64_t>(base), static_cast<std::uint64_t>(exponent))) {
      return static_cast<double>(*exact);
    }
  }
  // Reached for fractions, negative exponents and integer overflow: 10^19 is over the 64-bit limit
  // of about 9.22e18, so it is computed here.
  return std::pow(base, exponent);
}

}  // namespace korvane
