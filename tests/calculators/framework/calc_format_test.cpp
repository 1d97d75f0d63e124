/*
 * Fixes the exact text of the calculators' number formatters, plus the scaling and power helpers.
 * Most tests walk a table of values and compare whole strings, so a changed digit, sign or
 * trailing zero fails. The formatters differ in how they pick decimals from the magnitude and in
 * what they show for a value that is not finite. Rounding ties go away from zero, unlike the
 * round-half-even that printf commonly applies.
 */
#include "calculators/calc_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace korvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FormatCase {
  double value;
  // Empty lets the formatter choose by magnitude; a number overrides that choice.
  std::optional<int> decimals;
  const char* text;
};

// Decimals fall as the value grows: two below 10, one from 10, none from 100. They are chosen
// before rounding, so 9.999 keeps two and becomes "10.00", not "10.0". From 1e21 the text is
// exponential whatever decimals are asked for.
TEST(CalcFormat, FmtN) {
  const FormatCase cases[] = {
      {1150, {}, "1150"},   {11.5, {}, "11.5"},    {9.2, {}, "9.20"},   {-3.456, {}, "-3.46"},
      {0.8, 3, "0.800"},    {100, {}, "100"},      {99.4, {}, "99.4"},  {10, {}, "10.0"},
      {9.999, {}, "10.00"}, {0.125, 2, "0.13"},    {20.25, 1, "20.3"},  {512.5, 0, "513"},
      {2.5, 0, "3"},        {-2.5, 0, "-3"},       {1e21, {}, "1e+21"}, {-2e22, 1, "-2e+22"},
      {kInf, {}, "\u2014"}, {-kInf, {}, "\u2014"}, {kNaN, 2, "\u2014"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmtN(c.value, c.decimals), c.text) << c.value;
}

TEST(CalcFormat, FmtFlc) {
  const FormatCase cases[] = {
      {150, {}, "150.0"},  {7.6, {}, "7.60"},   {0.5, {}, "0.500"},   {1, {}, "1.00"},
      {0.99, {}, "0.990"}, {28.25, 2, "28.25"}, {kNaN, {}, "\u2014"}, {-kInf, 1, "\u2014"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmtFlc(c.value, c.decimals), c.text) << c.value;
}

// Zero is a plain "0" even when decimals are given, but a small negative value that rounds to zero
// keeps its sign and decimals.
TEST(CalcFormat, FmtP) {
  // 12.345 is stored just above the tie, 0.125 exactly on it: both round up.
  const FormatCase cases[] = {
      {123.456, {}, "123.5"},
      {12.345, {}, "12.35"},
      {0.1234, {}, "0.123"},
      {0, {}, "0"},
      {0, 3, "0"},
      {-0.0, {}, "0"},
      {-0.5, {}, "-0.500"},
      {2, 0, "2"},
      {2, {}, "2.00"},
      {-0.0001, {}, "-0.000"},
      {0.125, 2, "0.13"},
      {kInf, {}, "\u2014"},
      {-kInf, 2, "\u2014"},
      {kNaN, {}, "\u2014"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmtP(c.value, c.decimals), c.text) << c.value;
}

// From 0.01 up to but not including 1000 the decimals are fixed; outside that, three significant
// digits are used. Hence 0.01 is "0.010" but 0.00999 is "0.00999". NaN and both infinities show
// the infinity sign here, not the dash.
TEST(CalcFormat, FmtSwitchesToSignificantDigitsAtTheEnds) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {24, "24.00"},
      {230, "230.0"},
      {0.5, "0.500"},
      {-12, "-12.00"},
      {999.9, "999.9"},
      {1000, "1.00e+3"},
      {1150, "1.15e+3"},
      {0.01, "0.010"},
      {0.00999, "0.00999"},
      {0.005, "0.00500"},
      {1.234e-7, "1.23e-7"},
      {-0.5, "-0.500"},
      {0, "0"},
      {-0.0, "0"},
      {99999, "1.00e+5"},
      {-1234567, "-1.23e+6"},
      {kNaN, "\u221E"},
      {kInf, "\u221E"},
      {-kInf, "\u221E"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.value), c.text) << c.value;
}

// Exponent form starts when the exponent, taken after rounding, reaches the digit count. With four
// digits, 999.96 rounds to 1000 (exponent 3) and stays plain, while 99999.6 rounds to 100000
// (exponent 5) and does not.
TEST(CalcFormat, PrecisionTextRoundsTheStoredValueTiesAwayFromZero) {
  EXPECT_EQ(precisionText(0.125, 2), "0.13");  // an exact tie
  EXPECT_EQ(precisionText(-0.125, 2), "-0.13");
  EXPECT_EQ(precisionText(1.2345, 4), "1.234");  // stored just below the tie
  EXPECT_EQ(precisionText(9.9996, 4), "10.00");  // the carry moves the exponent
  EXPECT_EQ(precisionText(999.96, 4), "1000");
  EXPECT_EQ(precisionText(99999.6, 4), "1.000e+5");
  EXPECT_EQ(precisionText(0.000001, 3), "0.00000100");
  EXPECT_EQ(precisionText(0, 3), "0.00");
  EXPECT_EQ(precisionText(5e-324, 2), "4.9e-324");
}

TEST(CalcFormat, FixedTextHoldsTheDecimalsToARange) {
  EXPECT_EQ(fixedText(1.5, -3), "2");
  EXPECT_EQ(fixedText(0.1, 5000).size(), 102u);  // "0." and 100 decimals
}

TEST(CalcFormat, ScaleKilo) {
  const struct {
    double value, scaled;
    const char* prefix;
  } cases[] = {{999, 999, ""}, {1000, 1, "k"}, {-2500, -2.5, "k"}, {-999.9, -999.9, ""}};
  for (const auto& c : cases) {
    const KiloScaled k = scaleKilo(c.value);
    EXPECT_EQ(k.value, c.scaled);
    EXPECT_EQ(k.prefix, c.prefix);
  }
}

// The prefix is picked before rounding, so 999999.9 stays in kilo as "1000.0". A value that is
// whole after scaling shows no point, whereas one merely rounded to a whole number keeps ".0".
TEST(CalcFormat, EngineeringResistance) {
  const struct {
    double ohms;
    const char* text;
  } cases[] = {
      {4700, "4.7 k\u03A9"},    {1000, "1 k\u03A9"},
      {470, "470 \u03A9"},      {0.047, "47 m\u03A9"},
      {2200000, "2.2 M\u03A9"}, {15e9, "15 G\u03A9"},
      {4999.96, "5.0 k\u03A9"}, {0.0005, "0.0005 \u03A9"},
      {-4700, "-4.7 k\u03A9"},  {1234.5, "1.234 k\u03A9"},
      {0, "0 \u03A9"},          {1.5, "1.5 \u03A9"},
      {1e-7, "1e-7 \u03A9"},    {999999.9, "1000.0 k\u03A9"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng(c.ohms), c.text) << c.ohms;
}

TEST(CalcFormat, NumText) {
  EXPECT_EQ(numText(230.0), "230");
  EXPECT_EQ(numText(0.8), "0.8");
  EXPECT_EQ(numText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(numText(-0.0), "0");
  EXPECT_EQ(numText(1e-7), "1e-7");
}

// 3^39 is above 2^53, where doubles skip integers, so repeated floating multiplication could round
// more than once. −2^63 is the lowest signed 64-bit value and must still count as fitting.
TEST(CalcFormat, PowdIsExactForWholeOperands) {
  EXPECT_EQ(powd(10, 9), 1e9);
  EXPECT_EQ(powd(10, 15), 1e15);
  EXPECT_EQ(powd(3, 39), 4052555153018976267.0);  // 3^39 converted once, not multiplied
  EXPECT_EQ(powd(-2, 63), -9223372036854775808.0);
  EXPECT_EQ(powd(0, 0), 1);
  EXPECT_EQ(powd(-1, 1e18), 1);
}

// 10^19 exceeds the signed 64-bit limit of about 9.22e18. A base of 1e300 is whole but cannot be
// converted to such an integer at all. The NaN cases follow std::pow, where x^0 and 1^y are 1 even
// for NaN.
TEST(CalcFormat, PowdFallsBackToTheFloatingPower) {
  // The integer power of these overflows 64 bits (and would wrap).
  EXPECT_EQ(powd(10, 19), std::pow(10.0, 19.0));
  EXPECT_EQ(powd(10, 400), kInf);
  EXPECT_EQ(powd(-10, 401), -kInf);
  EXPECT_EQ(powd(10, -2), std::pow(10.0, -2.0));
  EXPECT_EQ(powd(16, 0.5), 4);
  EXPECT_EQ(powd(kNaN, 0), 1);
  EXPECT_EQ(powd(1, kNaN), 1);
  EXPECT_TRUE(std::isnan(powd(kNaN, 2)));
  EXPECT_TRUE(std::isnan(powd(2, kNaN)));
  EXPECT_EQ(powd(1e300, 2), kInf);
}

}  // namespace
}  // namespace korvane
