// The power routine and the page's view: single- and three-phase results, tiles, method lines
// and references, and the fields this page requires.
#include "calculators/pages/power_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calculators/calculations/power.h"

namespace korvane {
namespace {

// Flattens a styled line to its wording; roles are lost, so the one place where a role matters
// below looks at the span itself.
std::string text(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// The view must have results; callers assert that first.
std::vector<std::string> tileValues(const CalcView& view) {
  std::vector<std::string> out;
  for (const CalcResultTile& t : view.results->tiles) out.push_back(t.value + " " + t.unit);
  return out;
}

// phase is the index of the page's selection, 0 for single and 1 for three phase. It is not the
// phase count that powerFromVi takes, which is 1 or 3.
PowerView power(int phase, std::string v, std::string i, std::string pf) {
  return evaluatePower(PowerState{phase, v, i, pf});
}

TEST(PowerFromVi, ThreePhaseTakesRootThree) {
  const PowerResult one = powerFromVi(1, 230, 50, 0.8);
  // 230·50 = 11 500 VA, and 0.8 of that is 9200 W. A cosine of 0.8 goes with a sine of 0.6, hence
  // 6900 VAR. For three phases, √3·400·10 gives about 6928 VA.
  EXPECT_DOUBLE_EQ(one.s, 11500);
  EXPECT_DOUBLE_EQ(one.p, 9200);
  // The sine is not an exact binary value, so this comparison needs a tolerance.
  EXPECT_NEAR(one.q, 6900, 1e-9);
  EXPECT_NEAR(one.phi, 36.8699, 1e-4);
  EXPECT_NEAR(powerFromVi(3, 400, 10, 0.8).s, 6928.203, 1e-3);
}

TEST(PowerPage, SinglePhaseExample) {
  const PowerView view = power(0, "230", "50", "0.80");
  ASSERT_TRUE(view.results);
  // The tiles keep three significant digits, so the decimals vary: 9.20 but 11.5.
  EXPECT_EQ(tileValues(view),
            (std::vector<std::string>{"9.20 kW", "6.90 kVAR", "11.5 kVA", "36.9 °"}));
  EXPECT_EQ(view.results->tiles[0].label, "Real Power P");
  EXPECT_EQ(view.results->tiles[3].label, "Phase angle φ");
  // The inputs do not appear as tiles on this page, so none of the four is marked as entered.
  for (const CalcResultTile& t : view.results->tiles) EXPECT_TRUE(t.computed);
  const auto& m = view.results->method;
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(text(m[0]), "S = V·I = 230·50 = 11.5 kVA");
  // The typed "0.80" is written as 0.8, from the parsed number. S is carried over in kVA, so the
  // product is already in kW.
  EXPECT_EQ(text(m[1]), "P = S·cosφ = 11.5·0.8 = 9.20 kW");
  EXPECT_EQ(text(m[2]), "Q = S·sinφ = 11.5·0.600 = 6.90 kVAR");
  EXPECT_EQ(text(m[3]), "φ = acos(0.8) = 36.9°   (check: P²+Q² = S²)");
  // The bracketed check after the angle must not be part of the emphasised result.
  EXPECT_EQ(m[3].back().role, SpanRole::plain);
  EXPECT_EQ(text(view.results->reference),
            "Reference: Single-phase: P = V·I·cosφ, S = V·I. Power triangle: S² = P² + Q².");
  ASSERT_TRUE(view.drawing);
  EXPECT_DOUBLE_EQ(view.drawing->cosPhi, 0.8);
  EXPECT_NEAR(view.drawing->sinPhi, 0.6, 1e-12);
  EXPECT_EQ(view.inputState("V").label, "Voltage (V)");
  EXPECT_EQ(view.inputState("phase").selection, 0);
}

TEST(PowerPage, ThreePhaseExample) {
  const PowerView view = power(1, "400", "10", "0.8");
  ASSERT_TRUE(view.results);
  EXPECT_EQ(tileValues(view),
            (std::vector<std::string>{"5.54 kW", "4.16 kVAR", "6.93 kVA", "36.9 °"}));
  // The √3 and the line-voltage symbol appear for three phase alone; √3·400·10 = 6928 VA is shown
  // as 6.93 kVA.
  EXPECT_EQ(text(view.results->method[0]), "S = √3·Vʟ·I = √3·400·10 = 6.93 kVA");
  EXPECT_EQ(text(view.results->reference),
            "Reference: Balanced 3-phase: P = √3·Vʟ·Iʟ·cosφ, S = √3·Vʟ·Iʟ. Power triangle: S² "
            "= P² + Q².");
  EXPECT_EQ(view.inputState("V").label, "Line Voltage (V)");
}

// Both ends of the range are valid. At 1 there is no reactive power, and 12·2 = 24 VA stays
// without a kilo prefix. At 0 the whole 11.5 kVA is reactive and the angle is 90°. Each quantity
// picks its own prefix, so a zero reads "0.00 W" beside "11.5 kVAR".
TEST(PowerPage, BoundaryPowerFactors) {
  const PowerView unity = power(0, "12", "2", "1");
  ASSERT_TRUE(unity.results);
  EXPECT_EQ(tileValues(unity),
            (std::vector<std::string>{"24.0 W", "0.00 VAR", "24.0 VA", "0.00 °"}));
  const PowerView zero = power(0, "230", "50", "0");
  ASSERT_TRUE(zero.results);
  EXPECT_EQ(tileValues(zero),
            (std::vector<std::string>{"0.00 W", "11.5 kVAR", "11.5 kVA", "90.0 °"}));
  ASSERT_TRUE(zero.drawing);
  EXPECT_DOUBLE_EQ(zero.drawing->sinPhi, 1);
}

TEST(PowerPage, MessagesAndMarkedFields) {
  struct Case {
    PowerState state;
    std::string message;
    std::set<std::string> invalid;
  };
  // A blank field is an error and does not count as zero. Infinity is invalid as a voltage; as a
  // power factor it is above 1, and that message wins even when another field is bad too. Each bad
  // field is still marked.
  const Case cases[] = {
      {{0, "230", "50", "1.5"}, "Power factor cannot exceed 1.", {"PF"}},
      {{0, "230", "", "0.8"}, "Enter valid non-negative numbers.", {"I"}},
      {{0, "-230", "50", "0.8"}, "Enter valid non-negative numbers.", {"V"}},
      {{0, "Infinity", "50", ""}, "Enter valid non-negative numbers.", {"V", "PF"}},
      {{1, "400", "x", "Infinity"}, "Power factor cannot exceed 1.", {"I", "PF"}},
  };
  for (const Case& c : cases) {
    const PowerView view = evaluatePower(c.state);
    ASSERT_TRUE(view.message) << c.message;
    EXPECT_FALSE(view.message->warning);
    EXPECT_FALSE(view.results);
    EXPECT_FALSE(view.drawing);
    EXPECT_EQ(view.message->text, c.message);
    EXPECT_EQ(view.invalid, c.invalid);
  }
  // NaN stands for a blank text, which keeps it distinct from a typed zero.
  EXPECT_TRUE(std::isnan(parsePowerField("  ")));
  EXPECT_DOUBLE_EQ(parsePowerField(" 2.5 "), 2.5);
}

}  // namespace
}  // namespace korvane
