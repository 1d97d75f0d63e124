// The lighting design page's evaluation: defaults, unit switch and space presets as rewrites,
// the optional watts and spacing limit, validation including a working plane at the ceiling,
// and the fixture counts no grid can hold.
#include "calculators/pages/lighting_design_page.h"

#include <gtest/gtest.h>

#include <string>

#include "view_testing.h"

namespace korvane {
namespace {

using testing::boldOf;
using testing::expectTiles;
using testing::spanText;

// Turns each rewrite into "key=text" and keeps the order, so one vector comparison checks which
// fields changed, their new texts and their sequence. A field left alone simply has no entry.
std::vector<std::string> rewritten(const std::vector<TextRewrite>& rewrites) {
  std::vector<std::string> out;
  for (const auto& [field, text] : rewrites)
    out.push_back(kLightingFields[field].key + ("=" + text));
  return out;
}

// Builds the default texts with a few fields replaced, so each test names only what it varies.
// Changes are applied in order, and a field listed twice keeps the last text.
LightingTexts with(std::initializer_list<std::pair<int, const char*>> changes) {
  LightingTexts t = lightingDefaults();
  for (const auto& [field, text] : changes) t[field] = text;
  return t;
}

// The lumens needed are 35·2400/(0.78·0.80) = 134615, and at 4000 lm per fixture that is 33.7,
// rounded up to 34. The count of 34, not the 35 places of the grid, goes into the achieved level
// and the connected load, 34·36 = 1224 W.
TEST(LightingDesignPage, ImperialDefaults) {
  const LightingView v = lightingDesignView({}, lightingDefaults());
  ASSERT_TRUE(v.results);
  const CalcHeadline& h = *v.results->headline;
  EXPECT_EQ(h.label, "Fixtures required");
  EXPECT_EQ(h.value, "34");
  EXPECT_EQ(spanText(h.notes[0]), "5 × 7 grid · achieved 35 fc");
  EXPECT_EQ(h.notes[0].back().role, SpanRole::hintBold);
  EXPECT_EQ(spanText(h.notes[1]), "134615 lm total · RCR 1.6");

  expectTiles(v.results->tiles, {
                                    {"Required lumens", "134615", "lm", true, nullptr},
                                    {"Fixtures", "34", "", true, "5 × 7"},
                                    {"Achieved level", "35", "fc", true, "target 35"},
                                    {"Spacing", "8.6×8.0", "ft", true, nullptr},
                                    {"Spacing ratio SHR", "1.14", "", true, "≤ 1.5 OK"},
                                    {"Room cavity ratio", "1.56", "", true, "for CU lookup"},
                                    {"Connected load", "1224", "W", true, nullptr},
                                    {"Power density", "5.5", "W/m²", true, "0.51 W/ft²"},
                                });
  // The spacing ratio is 8.57/7.5 = 1.14, within the 1.5 limit, so its tile carries no tone.
  EXPECT_EQ(v.results->tiles[4].tone, CalcTone::none);

  const auto& m = v.results->method;
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(spanText(m[0]),
            "Area = 60×40 = 2400 ft²; RCR = 5·h·(L+W)/(L·W) = 5·7.5·(60+40)/2400 = 1.56");
  EXPECT_EQ(spanText(m[2]),
            "N = ceil(req/fixture) = ceil(134615/4000) = 34 -> 5×7; achieved = N·lm·CU·LLF/A = "
            "(34)·(4000)·(0.78)·(0.80)/(2400) = 35 fc");
  EXPECT_EQ(spanText(m[3]),
            "Spacing = L/cols × W/rows = 60/7 × 40/5 = 8.6 × 8.0 ft; SHR = max(sp)/h = 1.14 "
            "(limit 1.5)");
  EXPECT_EQ(spanText(m[4]), "Connected load = N × 36 W = 1224 W");
  EXPECT_EQ(spanText(m[5]), "LPD = totalW / area = 5.5 W/m²");
  ASSERT_TRUE(v.grid);
  // The 5 × 7 grid has one place more than the 34 fixtures, since a full rectangle has to hold
  // them all.
  EXPECT_EQ(v.grid->rows * v.grid->cols, 35);
  EXPECT_EQ(v.grid->caption(), "5 rows × 7 cols");
  // The unit is part of the label, so switching units changes the labels as well as the texts.
  EXPECT_EQ(v.inputState("L").label, "Room length (ft)");
  EXPECT_EQ(v.inputState("E").label, "Target illuminance (fc)");
}

TEST(LightingDesignPage, UnitSwitchRewritesLengthsAndTarget) {
  const LightingTexts imperial = lightingDefaults();
  // Switching to the unit already in use gives no rewrites, so typed texts are not rounded for
  // nothing.
  EXPECT_TRUE(switchUnitTexts(imperial, 0, 0).empty());
  const auto toMetric = switchUnitTexts(imperial, 0, 1);
  EXPECT_EQ(rewritten(toMetric),
            (std::vector<std::string>{"L=18.29", "W=12.19", "H=3.05", "WP=0.76", "E=377"}));
  LightingTexts metric = imperial;
  // The switch only returns the new texts, and the caller has to store them, as done here.
  for (const auto& [field, text] : toMetric) metric[field] = text;
  // Going back does not restore the original lengths, because each switch rounds: 60 ft becomes
  // 18.29 m, and that becomes 60.01 ft. The target does return to 35, being rounded to a whole
  // number.
  EXPECT_EQ(rewritten(switchUnitTexts(metric, 1, 0)),
            (std::vector<std::string>{"L=60.01", "W=39.99", "H=10.01", "WP=2.49", "E=35"}));
  // Fields without a finite number stay as they are.
  EXPECT_EQ(rewritten(switchUnitTexts(with({{kLtW, ""}, {kLtH, "abc"}, {kLtE, "Infinity"}}), 0, 1)),
            (std::vector<std::string>{"L=18.29", "WP=0.76"}));

  // The metric target is a round figure of its own. Converting 10 fc would give about 108 lux, not
  // 100.
  EXPECT_EQ(spaceTargetText(0, 0), "10");
  EXPECT_EQ(spaceTargetText(0, 1), "100");
  LightingDesignState m;
  m.units = 1;
  // The texts carry no unit, so the state must be set to metric along with them or the same
  // numbers would be read as feet.
  const LightingView v = lightingDesignView(m, metric);
  EXPECT_EQ(v.inputState("L").label, "Room length (m)");
  EXPECT_EQ(v.results->tiles[2].unit, "lux");
  EXPECT_EQ(v.results->tiles[3].unit, "m");
}

TEST(LightingDesignPage, ValidationOfKeyedFields) {
  constexpr const char* kMessage = "Dimensions, target, lumens > 0; CU & LLF ≤ 1.";
  struct Row {
    int field;
    const char* text;
    const char* key;  // nullptr: valid
  };
  // The working plane may lie on the floor at 0 but must stay below the default 10 ft ceiling. At
  // 10 the height between plane and fixtures is zero, and the ratios divide by it. CU may be
  // exactly 1.
  const Row rows[] = {
      {kLtWp, "", "WP"},    {kLtWp, "0", nullptr}, {kLtWp, "10", "WP"},
      {kLtWp, "12", "WP"},  {kLtCu, "1", nullptr}, {kLtCu, "1.01", "cu"},
      {kLtLlf, "0", "llf"}, {kLtL, "-1", "L"},     {kLtLm, "abc", "lm"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(kLightingFields[row.field].key) + "=" + row.text);
    const LightingView v = lightingDesignView({}, with({{row.field, row.text}}));
    if (row.key) {
      EXPECT_FALSE(v.results);
      EXPECT_FALSE(v.grid);
      EXPECT_EQ(v.message->text, kMessage);
      // When the plane reaches the ceiling only WP is marked, not the ceiling height it is
      // compared with.
      EXPECT_EQ(v.invalid, std::set<std::string>{row.key});
      // The labels are filled in even when there are no results, so the form stays readable during
      // an error.
      EXPECT_EQ(v.inputState("H").label, "Ceiling height (ft)");
    } else {
      EXPECT_TRUE(v.results);
    }
  }
}

// Watts that are empty, zero, negative or not a number count as not given. The load and power
// density tiles and their two method lines drop out, leaving 6 tiles and 4 lines.
TEST(LightingDesignPage, OptionalWattsAndSpacingLimit) {
  for (const char* watts : {"", "0", "-3", "abc"}) {
    SCOPED_TRACE(watts);
    const LightingView v = lightingDesignView({}, with({{kLtWatts, watts}}));
    ASSERT_TRUE(v.results);
    EXPECT_TRUE(v.invalid.empty());
    EXPECT_EQ(v.results->tiles.size(), 6u);
    EXPECT_EQ(v.results->method.size(), 4u);
  }
  // An empty limit falls back to 1.5, whereas text that is no number, tried further down, leaves
  // no limit at all.
  const LightingView empty = lightingDesignView({}, with({{kLtShr, ""}}));
  EXPECT_EQ(empty.results->tiles[4].note, "≤ 1.5 OK");
  const LightingView tight = lightingDesignView({}, with({{kLtShr, "1"}}));
  EXPECT_EQ(tight.results->tiles[4].note, "> 1.0 — add rows");
  EXPECT_EQ(tight.results->tiles[4].tone, CalcTone::warn);
  // A 3 ft ceiling over the 2.5 ft plane leaves a height of 0.5 ft and a ratio near 17, far above
  // 1.5, so the OK shows that no limit is applied.
  const LightingView text = lightingDesignView({}, with({{kLtShr, "x"}, {kLtH, "3"}}));
  EXPECT_TRUE(text.invalid.empty());
  EXPECT_EQ(text.results->tiles[4].note, "≤ — OK");  // never exceeded
  EXPECT_TRUE(spanText(text.results->method[3]).ends_with("(limit —)"));
}

TEST(LightingDesignPage, GridsAndCountsOutOfRange) {
  // A long room: one row of ten.
  const LightingView row = lightingDesignView({}, with({{kLtL, "100"},
                                                        {kLtW, "10"},
                                                        {kLtE, "10"},
                                                        {kLtCu, "1"},
                                                        {kLtLlf, "1"},
                                                        {kLtLm, "1000"}}));
  // 1000 ft² at 10 fc with both factors at 1 needs 10000 lm, which is ten fixtures of 1000 lm.
  EXPECT_EQ(row.results->headline->value, "10");
  EXPECT_EQ(row.grid->caption(), "1 rows × 10 cols");

  // Each length is a valid number, but their product is beyond the range of a double. The problem
  // is therefore reported as a count out of range and not as a bad field.
  const LightingView huge = lightingDesignView({}, with({{kLtL, "1e200"}, {kLtW, "1e200"}}));
  EXPECT_FALSE(huge.results);
  EXPECT_FALSE(huge.grid);
  EXPECT_EQ(huge.message->text, "Fixture count out of range — check the dimensions and lumens.");
  EXPECT_FALSE(huge.message->warning);

  // At 10 lm each the room needs 13462 fixtures. The grid still exists, but its places are too
  // many to draw.
  const LightingView many = lightingDesignView({}, with({{kLtLm, "10"}}));
  ASSERT_TRUE(many.grid);
  EXPECT_FALSE(many.grid->drawsPlaces());
  // 2500 places are still drawn and 2550 are not. The extra parentheses keep the commas inside the
  // braces from splitting the macro argument.
  EXPECT_TRUE((FixtureGrid{50, 50, 1, 1}.drawsPlaces()));
  EXPECT_FALSE((FixtureGrid{50, 51, 1, 1}.drawsPlaces()));
}

}  // namespace
}  // namespace korvane
