/*
 * Pins how doubles become rounded values and display text: rounding to a number of decimals,
 * replacing non-finite figures, shortest text in two styles and text with fixed decimals.
 * Hand-picked tables cover the known edges. toFixed is also run on 20000 generated doubles against
 * a slow reference that prints the whole decimal expansion and rounds its digits one by one. The
 * generator has a fixed seed, so a failing value comes up again on the next run.
 */
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace korvane {
namespace {

TEST(NumberText, RoundToHalvesAwayFromZero) {
  // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
  EXPECT_EQ(roundTo(0.125, 2), 0.13);
  EXPECT_EQ(roundTo(-0.125, 2), -0.13);
  EXPECT_EQ(roundTo(18.1818, 2), 18.18);
  EXPECT_EQ(roundTo(2.5, 0), 3);
  EXPECT_EQ(roundTo(0.004, 2), 0);
}

TEST(NumberText, RoundToKeepsValuesTooLargeToScale) {
  // Scaling by 10^d overflows; such a value has no fractional digits to round anyway.
  EXPECT_EQ(roundTo(1e308, 1), 1e308);
  EXPECT_EQ(roundTo(-1.7976931348623157e308, 2), -1.7976931348623157e308);
  // Scaled by 100 this is 1e308, which still fits in a double, so the case sits just inside the
  // limit.
  EXPECT_EQ(roundTo(1e306, 2), 1e306);
}

TEST(NumberText, FiniteFigureKeepsTheSignOfAnOverflow) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(finiteFigure(kInf), kMax);
  EXPECT_EQ(finiteFigure(-kInf), -kMax);
  // NaN has no useful sign or size to keep, so it becomes 0 and not the largest double.
  EXPECT_EQ(finiteFigure(std::nan("")), 0);
  EXPECT_EQ(finiteFigure(-230.5), -230.5);
  EXPECT_EQ(finiteFigure(5e-324), 5e-324);
}

TEST(NumberText, Texts) {
  // The two styles differ only for whole numbers written without an exponent: 12 gives 12 and
  // 12.0, while 1e21 reads 1e+21 in both. In these rows plain digits still serve at 0.000001, and
  // 1.234e-7 already takes an exponent.
  const struct {
    double x;
    const char* js;
    const char* dbl;
  } cases[] = {{12, "12", "12.0"},
               {12.5, "12.5", "12.5"},
               {0, "0", "0.0"},
               {1.5, "1.5", "1.5"},
               {-3, "-3", "-3.0"},
               {0.1, "0.1", "0.1"},
               {219.3931022920578, "219.3931022920578", "219.3931022920578"},
               {0.0005, "0.0005", "0.0005"},
               {-0.000001, "-0.000001", "-0.000001"},
               {1.234e-7, "1.234e-7", "1.234e-7"},
               {1e21, "1e+21", "1e+21"},
               {-1.5e300, "-1.5e+300", "-1.5e+300"},
               {123456789012345680000.0, "123456789012345680000", "123456789012345680000.0"},
               {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"}};
  for (const auto& tc : cases) {
    EXPECT_EQ(jsNum(tc.x), tc.js) << tc.x;
    EXPECT_EQ(doubleText(tc.x), tc.dbl) << tc.x;
  }
}

TEST(NumberText, ToFixedRoundsTheExactValueHalfAwayFromZero) {
  // 2.45 is stored just above 2.45 and so gives 2.5, while 0.25 is an exact tie that goes away
  // from zero to 0.3. A value that rounds to zero loses its sign: -0.04 gives 0.0.
  const struct {
    double x;
    int d;
    const char* text;
  } cases[] = {{18.18, 1, "18.2"}, {0.25, 1, "0.3"},    {-0.25, 1, "-0.3"}, {2.45, 1, "2.5"},
               {1.005, 2, "1.00"},  // 1.005 is stored just below 1.005
               {9.96, 1, "10.0"},  {99.95, 1, "100.0"}, {16, 1, "16.0"},    {0.04, 1, "0.0"},
               {-0.04, 1, "0.0"},  {30, 0, "30"},       {29.5, 0, "30"},    {12.34, 0, "12"}};
  for (const auto& tc : cases) EXPECT_EQ(toFixed(tc.x, tc.d), tc.text) << tc.x;
}

// The whole exact expansion, rounded by hand: what toFixed must give for any double.
std::string fixedByWholeExpansion(double x, int decimals) {
  // The largest double has 309 digits before the point, so with the point and 1100 decimals the
  // text needs at most 1410 characters. No double has more than 1074 decimals, so to_chars never
  // rounds here.
  std::string digits(1500, '\0');
  const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(x),
                               std::chars_format::fixed, 1100);
  digits.resize(static_cast<std::size_t>(r.ptr - digits.data()));
  const std::size_t point = digits.find('.');
  std::string kept = digits.substr(0, point + 1 + static_cast<std::size_t>(decimals));
  // The expansion is exact, so the first dropped digit decides alone: 5 or more means at least
  // half.
  if (digits[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    std::size_t i = kept.size();
    // Carries leftwards through nines and over the point. For 9.96 with one decimal, 9.9 turns
    // into 0.0 and the carry out of the first digit puts a 1 in front, giving 10.0.
    while (i > 0) {
      --i;
      if (kept[i] == '.') continue;
      if (kept[i] != '9') {
        ++kept[i];
        break;
      }
      kept[i] = '0';
      if (i == 0) kept.insert(kept.begin(), '1');
    }
  }
  if (decimals == 0) kept.pop_back();  // the point
  const bool zero = kept.find_first_not_of("0.") == std::string::npos;
  return (std::signbit(x) && !zero ? "-" : "") + kept;
}

TEST(NumberText, ToFixedMatchesTheWholeExpansionForAnyDouble) {
  std::mt19937_64 rng(20261216);
  std::uniform_int_distribution<int> decimalsOf(0, 8);
  std::uniform_int_distribution<int> shiftOf(0, 70);
  for (int n = 0; n < 20000; ++n) {
    double x = 0;
    switch (n % 3) {
      case 0:  // any bits
        // Random bits can form infinity or NaN, which have no expansion to compare with, so those
        // are drawn again.
        do x = std::bit_cast<double>(rng());
        while (!std::isfinite(x));
        break;
      case 1:  // readings of everyday size
        // The top 53 bits make a fraction in [0, 1), which is then scaled by a power of ten from
        // 0.01 to 10000.
        x = std::ldexp(static_cast<double>(rng() >> 11), -53) * std::pow(10.0, n % 7 - 2);
        break;
      default:  // binary fractions, whose halves are exact ties
        // Divides a whole number from -50000 to 49999 by a power of two. 1 over 2^3, for example,
        // is 0.125, a tie at two decimals.
        x = std::ldexp(static_cast<double>(rng() % 100000) - 50000, -shiftOf(rng));
    }
    const int d = decimalsOf(rng);
    ASSERT_EQ(toFixed(x, d), fixedByWholeExpansion(x, d)) << std::hexfloat << x << " " << d;
  }
  for (const double x :
       {0.0, -0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
    EXPECT_EQ(toFixed(x, 3), fixedByWholeExpansion(x, 3)) << x;
  }
}

}  // namespace
}  // namespace korvane
