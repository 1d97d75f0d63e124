/*
 * Covers reading a number out of a component property, which may hold text such as 380V, a JSON
 * number or something that is no number at all. parseFloatLike takes the number at the start of a
 * text, or gives no value; pfOr puts a fallback in place of a missing number, and propOr does so
 * for a key of a component's props. The fallback also replaces zero and NaN, so a property cannot
 * deliver a zero through pfOr unless the fallback is itself zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/mna_solver.h"

namespace korvane {
namespace {

TEST(ParseFloatLike, TextsAndNumbers) {
  // Leading blanks are skipped, a non-breaking space included, and reading stops at the first
  // character that cannot continue the number: 1.2.3 gives 1.2. Exponents are not read, so 1e3
  // gives 1. Empty braces stand for no value.
  const struct {
    Json value;
    std::optional<double> expected;
  } cases[] = {
      {"380V", 380},
      {"0.1Ω", 0.1},
      {"16A", 16},
      {" -12.5 A", -12.5},
      {"+3", 3},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1e3", 1},
      {"3,5", 3},
      {"1 000", 1},
      {"\t 42", 42},
      {"V380", {}},
      {"", {}},
      {"   ", {}},
      {"-", {}},
      {".", {}},
      {"-.", {}},
      {"+-3", {}},
      {16, 16.0},
      {2.5, 2.5},
      {-7, -7.0},
      {true, {}},
      {Json::array({1}), {}},
      {Json::object(), {}},
      {nullptr, {}},
      {"\xC2\xA0"
       "7",
       7},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(parseFloatLike(tc.value), tc.expected) << tc.value.dump();
  }
  EXPECT_EQ(parseFloatLike(static_cast<const Json*>(nullptr)), std::nullopt);
}

// Digit runs beyond the double range convert as any decimal text does: to infinity when
// they overflow, to zero when they underflow; never to a stale value.
TEST(ParseFloatLike, DigitRunsOutOfRange) {
  const double inf = std::numeric_limits<double>::infinity();
  // A 1 with 400 zeros lies far above the largest double, about 1.8e308, and tiny is 1e-401, far
  // below the smallest one above zero.
  const std::string huge = "1" + std::string(400, '0');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  EXPECT_EQ(parseFloatLike(Json(huge + "V")), inf);
  EXPECT_EQ(parseFloatLike(Json("-" + huge)), -inf);
  EXPECT_EQ(parseFloatLike(Json("000" + huge)), inf);
  EXPECT_EQ(parseFloatLike(Json(tiny)), 0.0);
  EXPECT_EQ(parseFloatLike(Json("00" + tiny)), 0.0);
  EXPECT_EQ(pfOr(Json(huge), 220), inf) << "only zero, NaN and no number take the fallback";
  EXPECT_EQ(pfOr(Json(tiny), 220), 220);
}

TEST(PfOr, ValueOrDefault) {
  const struct {
    Json value;
    double fallback;
    double expected;
  } cases[] = {
      {"0V", 220, 220},
      {0, 220, 220},
      {"-5", 220, -5},
      {"V380", 9, 9},
      {"", 9, 9},
      {"  ", 9, 9},
      {"-", 9, 9},
      {true, 9, 9},
      {"230", 1, 230},
      {0.0, 3.5, 3.5},
      {std::numeric_limits<double>::quiet_NaN(), 4, 4},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(pfOr(tc.value, tc.fallback), tc.expected) << tc.value.dump();
  }
  EXPECT_EQ(pfOr(static_cast<const Json*>(nullptr), 0), 0);
}

TEST(PropOr, ReadsAKeyOrTakesTheFallback) {
  CompInstance c;
  c.props = Json{{"voltage", "380V"}, {"rating", 0}};
  EXPECT_EQ(propOr(c, "voltage", 220), 380);
  EXPECT_EQ(propOr(c, "rating", 16), 16);
  EXPECT_EQ(propOr(c, "missing", 7), 7);
  // Props that are not an object must lead to the fallback, not to an exception.
  c.props = "not a map";
  EXPECT_EQ(propOr(c, "voltage", 220), 220);
}

}  // namespace
}  // namespace korvane
