/*
 * Checks how the text of an input field becomes a number, how that number is held against its
 * rules, and how the outcome is packed into a view. parseField gives an optional double with two
 * kinds of failure: no value for blank text, NaN for text that is not a number. meetsRules turns
 * both down, FieldChecks gathers the keys of the fields that fail, and CalcView carries those keys
 * with a message, or the results without one.
 */
#include "calculators/calc_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Surrounding spaces, tabs and newlines are dropped, and a number too large for a double becomes
// an infinity while one too small becomes 0. The comparison is by ==, which treats -0.0 and 0 as
// equal, so the "-0" row does not pin the sign of zero.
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
    // The assertion has to stop the test here, as the next line dereferences the optional.
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  EXPECT_FALSE(parseField("").has_value());
  EXPECT_FALSE(parseField("   ").has_value());
}

// Bad text still yields a value, namely NaN, so a caller can tell a wrong entry from an empty one.
// The spelling of infinity is exact: "Infinity" parses, "inf" and "infinity" do not. Hexadecimal,
// grouped digits, a decimal comma and non-ASCII digits are turned down as well.
TEST(CalcParse, AnythingElseIsNaN) {
  for (const char* text :
       {"1,5", "1 000", "1,000", "abc", "12V",      "0x10", "e5",    ".",   "-",    "1e",
        "1e+", "--1",   "inf",   "nan", "infinity", "+-1",  "1.2.3", "NaN", "-NaN", "\u0661"}) {
    const auto v = parseField(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_TRUE(std::isnan(*v)) << text;
  }
}

// The list is kept by hand, so a rule added to FieldRule needs an entry here to be covered by the
// next test.
constexpr FieldRule kEveryRule[] = {FieldRule::above0, FieldRule::atLeast0, FieldRule::atMost1,
                                    FieldRule::atMost100, FieldRule::anyNumber};

// Texts that no range check may let through: none, NaN and the infinities included, so an
// infinite entry never reaches a calculation.
TEST(FieldRules, NoneNaNAndInfinitiesFailEveryRule) {
  for (const char* text : {"", "   ", "Infinity", "-Infinity", "+Infinity", "NaN", "inf", "1,5",
                           "12 V", "1e999", "-1e999"}) {
    for (FieldRule rule : kEveryRule) {
      EXPECT_FALSE(meetsRules(parseField(text), {rule})) << text << " rule " << int(rule);
    }
  }
  EXPECT_FALSE(meetsRules(std::nullopt, {}));  // even without a rule
}

// above0 is strict while the other limits include their end point, so 0 fails above0 and passes
// atLeast0. The upper limits set no lower one: -1e308 meets atMost1 and atMost100.
TEST(FieldRules, Boundaries) {
  const struct {
    const char* text;
    bool above0, atLeast0, atMost1, atMost100, any;
  } cases[] = {
      {" 12 ", true, true, false, true, true},    {"1e3", true, true, false, false, true},
      {"0", false, true, true, true, true},       {"-0", false, true, true, true, true},
      {"1e-300", true, true, true, true, true},   {"-0.001", false, false, true, true, true},
      {"1", true, true, true, true, true},        {"1.0000001", true, true, false, true, true},
      {"100", true, true, false, true, true},     {"100.000001", true, true, false, false, true},
      {"-1e308", false, false, true, true, true},
  };
  for (const auto& c : cases) {
    const auto v = parseField(c.text);
    EXPECT_EQ(meetsRules(v, {FieldRule::above0}), c.above0) << c.text;
    EXPECT_EQ(meetsRules(v, {FieldRule::atLeast0}), c.atLeast0) << c.text;
    EXPECT_EQ(meetsRules(v, {FieldRule::atMost1}), c.atMost1) << c.text;
    EXPECT_EQ(meetsRules(v, {FieldRule::atMost100}), c.atMost100) << c.text;
    EXPECT_EQ(meetsRules(v, {FieldRule::anyNumber}), c.any) << c.text;
  }
  // Rules combine: a power factor above 0 and at most 1.
  EXPECT_TRUE(meetsRules(0.85, {FieldRule::above0, FieldRule::atMost1}));
  EXPECT_FALSE(meetsRules(0.0, {FieldRule::above0, FieldRule::atMost1}));
  EXPECT_FALSE(meetsRules(1.2, {FieldRule::above0, FieldRule::atMost1}));
}

// require and optional return the number to calculate with, or NaN after noting the key. A caller
// can therefore read all its fields first and test ok() once.
TEST(FieldRules, ChecksCollectTheKeysOfFailingFields) {
  FieldChecks checks;
  EXPECT_EQ(checks.require("V", " 230 ", {FieldRule::above0}), 230);
  EXPECT_TRUE(std::isnan(checks.require("I", "", {FieldRule::above0})));
  EXPECT_TRUE(std::isnan(checks.require("pf", "1.2", {FieldRule::above0, FieldRule::atMost1})));
  EXPECT_FALSE(checks.ok());
  // An optional field: empty takes the default, a bad text is still marked.
  EXPECT_EQ(checks.optional("t", "  ", 30, {FieldRule::anyNumber}), 30);
  EXPECT_TRUE(std::isnan(checks.optional("n", "Infinity", 1, {FieldRule::anyNumber})));
  checks.mark("L");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // "V" and "t" are absent because their checks passed.
  EXPECT_EQ(checks.invalid(), (std::set<std::string>{"I", "L", "n", "pf"}));
  const CalcView view = CalcView::invalidFields(checks.take(), "Enter valid values.");
  EXPECT_EQ(view.invalid.size(), 4u);

  FieldChecks clean;
  clean.require("V", "12", {FieldRule::anyNumber});
  EXPECT_TRUE(clean.ok());
}

// A message with warning false reports wrong input and one with warning true is guidance; results
// come without a message.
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

// The invalid flag comes from the view's set of keys and the rest from its inputs map, so "pf"
// gets both while "mode", absent from the set, stays valid.
TEST(CalcView, InputStateJoinsTheValiditySetWithTheStatesGiven) {
  CalcView view = CalcView::invalidFields({"pf"}, "Power factor cannot exceed 1.");
  view.inputs["pf"] = {.label = "Power factor", .dimmed = true};
  view.inputs["mode"] = {.selection = 1};
  const CalcInputState pf = view.inputState("pf");
  EXPECT_TRUE(pf.invalid);
  EXPECT_EQ(pf.label, "Power factor");
  EXPECT_TRUE(pf.dimmed);
  EXPECT_FALSE(view.inputState("mode").invalid);
  EXPECT_EQ(view.inputState("mode").selection, 1);
  // An input the view says nothing about is shown, valid and left as it is.
  const CalcInputState other = view.inputState("load");
  EXPECT_TRUE(other.shown);
  EXPECT_FALSE(other.invalid || other.dimmed || other.label || other.items || other.selection);
}

}  // namespace
}  // namespace korvane
