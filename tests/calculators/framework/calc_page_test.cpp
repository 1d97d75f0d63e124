#include "calculators/calc_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CalcParse, NumbersAndNone) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},        {" 0.85 ", 0.85},   {"-3.5", -3.5},       {"+4", 4},
      {".5", 0.5},       {"5.", 5},          {"1e3", 1000},        {"2.5E-2", 0.025},
      {"\t7\n", 7},      {"Infinity", kInf}, {"-Infinity", -kInf}, {"1e999", kInf},
      {"-1e999", -kInf}, {"1e-999", 0},      {"0.000e999", 0},     {"-0", -0.0},
  };
  for (const auto& c : cases) {
    const auto v = parseField(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  EXPECT_FALSE(parseField("").has_value());
  EXPECT_FALSE(parseField("   ").has_value());
}

TEST(CalcParse, AnythingElseIsNaN) {
  for (const char* text :
       {"1,5", "1 000", "1,000", "abc", "12V",      "0x10", "e5",    ".",   "-",    "1e",
        "1e+", "--1",   "inf",   "nan", "infinity", "+-1",  "1.2.3", "NaN", "-NaN", "\u0661"}) {
    const auto v = parseField(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_TRUE(std::isnan(*v)) << text;
  }
}

TEST(CalcView, ShapesOfTheThreeOutcomes) {
  const CalcView bad = CalcView::invalidFields({"v", "r"}, "Enter positive values.");
  EXPECT_EQ(bad.invalid, (std::set<std::string>{"r", "v"}));
  ASSERT_TRUE(bad.message);
  EXPECT_FALSE(bad.message->warning);
  EXPECT_FALSE(bad.results);

  const CalcView hint = CalcView::guidance("Enter any two values.");
  EXPECT_TRUE(hint.invalid.empty());
  ASSERT_TRUE(hint.message);
  EXPECT_TRUE(hint.message->warning);

  CalcResults r;
  r.tiles.push_back({.label = "Current", .value = "5.00", .unit = "A", .computed = true});
  const CalcView shown = CalcView::showing(r);
  EXPECT_FALSE(shown.message);
  ASSERT_TRUE(shown.results);
  EXPECT_EQ(shown.results->tiles.at(0).unit, "A");
}

}  // namespace
}  // namespace korvane
