// The Ohm's law routines and the page's view: DC and AC results, tiles, method lines, the
// messages and marked fields, and infinite or zero inputs.
#include "calculators/pages/ohms_law_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calculators/calculations/ohms_law.h"

namespace korvane {
namespace {

// Joins the span texts in order and ignores their roles, so a line built from several styled
// pieces can be compared as one string. A wrong role goes unnoticed here, which is why the tests
// pair it with boldText where emphasis matters.
std::string text(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// Keeps the bold and boldGreek spans and joins them with no separator, so two bold runs in one
// line would come back run together.
std::string boldText(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) {
    if (s.role == SpanRole::bold || s.role == SpanRole::boldGreek) out += s.text;
  }
  return out;
}

// Reads view.results without testing it, so a caller must first assert that the view has results.
// Value and unit are joined by a space, as in "12.00 V".
std::vector<std::string> tileValues(const CalcView& view) {
  std::vector<std::string> out;
  for (const CalcResultTile& t : view.results->tiles) out.push_back(t.value + " " + t.unit);
  return out;
}

OhmsLawView dc(std::string v, std::string i, std::string r = "", std::string p = "") {
  OhmsLawState state;
  state.dc = {v, i, r, p};
  return evaluateOhmsLaw(state);
}

OhmsLawView ac(std::string v, std::string i, std::string s, std::string pf) {
  OhmsLawState state;
  state.mode = OhmsLawState::kAc;
  state.ac = {v, i, s, pf};
  return evaluateOhmsLaw(state);
}

// The six cases are the six ways to pick two of four quantities, and all describe one circuit: 12
// V and 0.5 A give R = 12/0.5 = 24 Ω and P = 12·0.5 = 6 W. A wrong formula for one pair therefore
// shows up as a departure from the same four numbers.
TEST(SolveDc, EveryPairGivesTheOtherTwo) {
  struct Case {
    // The lower-case members are the inputs, with {} for a value that is not supplied; the
    // upper-case ones are the expected results.
    std::optional<double> v, i, r, p;
    double V, I, R, P;
  };
  const Case cases[] = {
      {12, 0.5, {}, {}, 12, 0.5, 24, 6}, {12, {}, 24, {}, 12, 0.5, 24, 6},
      {12, {}, {}, 6, 12, 0.5, 24, 6},   {{}, 0.5, 24, {}, 12, 0.5, 24, 6},
      {{}, 0.5, {}, 6, 12, 0.5, 24, 6},  {{}, {}, 24, 6, 12, 0.5, 24, 6},
  };
  for (const Case& c : cases) {
    const DcResult r = solveDc(c.v, c.i, c.r, c.p);
    // Stops the test before the optionals below are dereferenced if the solver reported an error.
    ASSERT_FALSE(r.error);
    EXPECT_DOUBLE_EQ(*r.v, c.V);
    EXPECT_DOUBLE_EQ(*r.i, c.I);
    EXPECT_DOUBLE_EQ(*r.r, c.R);
    EXPECT_DOUBLE_EQ(*r.p, c.P);
  }
  // The count is what decides here: one value is too few and three are too many. The three used
  // here also disagree with each other (12 V at 1 A is 12 Ω, not 2), yet the error is about their
  // number. With too many values, given stays empty.
  EXPECT_EQ(solveDc(12, {}, {}, {}).error, "need2");
  EXPECT_EQ(solveDc(12, 1, 2, {}).error, "too many");
  EXPECT_TRUE(solveDc(12, 1, 2, {}).given.empty());
  // An infinite value is not supplied.
  EXPECT_EQ(solveDc(12, 0.5, INFINITY, {}).given, (std::vector<std::string>{"V", "I"}));
}

TEST(SolveAc, SuppliedValuesAreAboveZero) {
  const AcResult r = solveAc(230, 5, {}, 0.85);
  ASSERT_FALSE(r.error);
  // S = 230·5 = 1150 VA, Z = 230/5 = 46 Ω, and φ = acos(0.85), in degrees. The two lines after
  // these run the same numbers backwards from S to recover V and I.
  EXPECT_DOUBLE_EQ(*r.s, 1150);
  EXPECT_DOUBLE_EQ(*r.z, 46);
  EXPECT_NEAR(*r.phi, 31.788, 1e-3);
  EXPECT_DOUBLE_EQ(*solveAc({}, 5, 1150, 0.85).v, 230);
  EXPECT_DOUBLE_EQ(*solveAc(230, {}, 1150, 0.85).i, 5);
  // A voltage of zero counts as not supplied, which leaves the current alone and gives "need2".
  // The DC page, by contrast, accepts zeros.
  EXPECT_EQ(solveAc(0, 5, {}, 0.85).error, "need2");
  EXPECT_EQ(solveAc(230, 5, 1150, 0.85).error, "too many");
}

TEST(OhmsLawDc, TwelveVoltsHalfAnAmp) {
  const OhmsLawView view = dc("12", "0.5");
  ASSERT_TRUE(view.results);
  const auto& tiles = view.results->tiles;
  // The number of decimals depends on the value: 0.500 gets three and 12.00 gets two, while the AC
  // test below shows 230.0 with one.
  EXPECT_EQ(tileValues(view),
            (std::vector<std::string>{"12.00 V", "0.500 A", "24.00 Ω", "6.00 W"}));
  EXPECT_EQ(tiles[0].label, "Voltage");
  EXPECT_EQ(tiles[3].label, "Power");
  // The computed flag separates what the user typed from what was derived, so it follows the
  // chosen pair and not the tile's position.
  EXPECT_FALSE(tiles[0].computed);
  EXPECT_FALSE(tiles[1].computed);
  EXPECT_TRUE(tiles[2].computed);
  EXPECT_TRUE(tiles[3].computed);
  const auto& m = view.results->method;
  // One line naming the known values, then one for each derived quantity. The assertion also
  // guards the indexing below.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(text(m[0]), "Known: V, I");
  EXPECT_EQ(boldText(m[0]), "V, I");
  EXPECT_EQ(text(m[1]), "R = V/I = 12.00/0.500 = 24.00 Ω");
  EXPECT_EQ(boldText(m[1]), "24.00 Ω");
  EXPECT_EQ(text(m[2]), "P = V·I = 12.00·0.500 = 6.00 W");
  EXPECT_EQ(boldText(m[2]), "6.00 W");
  EXPECT_EQ(text(view.results->reference),
            "Reference: Ohm’s Law V=IR; Joule’s Law P=VI=I²R=V²/R. Fundamental — no standard "
            "table.");
  ASSERT_TRUE(view.drawing);
  // The drawing carries plain numbers, not the rounded text of the tiles.
  EXPECT_DOUBLE_EQ(view.drawing->ohms, 24);
  EXPECT_EQ(view.drawing->mode, "DC");
  // The AC fields are hidden while DC shows.
  EXPECT_TRUE(view.inputState("dc_V").shown);
  EXPECT_FALSE(view.inputState("ac_V").shown);
  EXPECT_FALSE(view.inputState("ac_hint").shown);
}

// Covers the five pairs other than V and I, which the test above handles. Each formula uses just
// the two entered values: with V and R known, power is V²/R and not V·I, so a derived, rounded
// number never feeds the second line.
TEST(OhmsLawDc, EachPairWritesItsLines) {
  struct Case {
    OhmsLawState::Texts texts;
    std::string first, second;
  };
  const Case cases[] = {
      {{"12", "", "24", ""}, "I = V/R = 12.00/24.00 = 0.500 A", "P = V²/R = 12.00²/24.00 = 6.00 W"},
      {{"12", "", "", "6"}, "I = P/V = 6.00/12.00 = 0.500 A", "R = V²/P = 12.00²/6.00 = 24.00 Ω"},
      {{"", "0.5", "24", ""},
       "V = I·R = 0.500·24.00 = 12.00 V",
       "P = I²·R = 0.500²·24.00 = 6.00 W"},
      {{"", "0.5", "", "6"}, "V = P/I = 6.00/0.500 = 12.00 V", "R = P/I² = 6.00/0.500² = 24.00 Ω"},
      {{"", "", "24", "6"},
       "V = √(P·R) = √(6.00·24.00) = 12.00 V",
       "I = √(P/R) = √(6.00/24.00) = 0.500 A"},
  };
  for (const Case& c : cases) {
    const OhmsLawView view = dc(c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
    // The expected first line is printed on failure, to tell which pair broke.
    ASSERT_TRUE(view.results) << c.first;
    EXPECT_EQ(text(view.results->method[1]), c.first);
    EXPECT_EQ(text(view.results->method[2]), c.second);
  }
}

TEST(OhmsLawDc, MessagesAndMarkedFields) {
  struct Case {
    OhmsLawState::Texts texts;
    std::string message;
    bool warning;
    std::set<std::string> invalid;
  };
  // Two kinds of outcome: a wrong number of values is a warning and marks no field, while a bad
  // value is an error and marks its field. Infinity counts as a fourth value once three others are
  // present, and negative infinity is rejected like any negative number.
  const Case cases[] = {
      {{"12", "0.5", "24", ""},
       "You entered 3 values — clear one so exactly two remain.",
       true,
       {}},
      {{"12", "0.5", "24", "Infinity"},
       "You entered 4 values — clear one so exactly two remain.",
       true,
       {}},
      {{"12", "", "", ""}, "Enter exactly two values.", true, {}},
      {{"-1", "0.5", "", ""}, "Values must be non-negative numbers.", false, {"V"}},
      {{"12", "abc", "", ""}, "Values must be non-negative numbers.", false, {"I"}},
      {{"12", "0.5", "-Infinity", ""}, "Values must be non-negative numbers.", false, {"R"}},
  };
  for (const Case& c : cases) {
    const OhmsLawView view = dc(c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
    ASSERT_TRUE(view.message) << c.message;
    // A message replaces both the results and the drawing.
    EXPECT_FALSE(view.results);
    EXPECT_FALSE(view.drawing);
    EXPECT_EQ(view.message->text, c.message);
    EXPECT_EQ(view.message->warning, c.warning);
    EXPECT_EQ(view.invalid, c.invalid);
  }
  // The invalid set holds bare names such as "V", while the inputs are looked up with their mode
  // prefix, "dc_V". This checks that the mark reaches the right input and not its neighbour.
  EXPECT_TRUE(dc("-1", "0.5").inputState("dc_V").invalid);
  EXPECT_FALSE(dc("-1", "0.5").inputState("dc_I").invalid);
}

TEST(OhmsLawDc, ZeroAndInfiniteInputs) {
  const OhmsLawView zero = dc("0", "0");
  ASSERT_TRUE(zero.results);
  // With both inputs zero the resistance is 0/0, and the tile shows ∞. The power is exactly zero
  // and is written as "0", without decimals.
  EXPECT_EQ(zero.results->tiles[2].value, "∞");
  EXPECT_EQ(zero.results->tiles[3].value, "0");
  // Beside only two values an infinite one is ignored.
  const OhmsLawView inf = dc("12", "0.5", "", "Infinity");
  ASSERT_TRUE(inf.results);
  // Had the infinite text been taken as a supplied power, this tile would not be marked computed.
  // It shows 12·0.5 = 6.00 instead.
  EXPECT_EQ(inf.results->tiles[3].value, "6.00");
  EXPECT_TRUE(inf.results->tiles[3].computed);
}

TEST(OhmsLawAc, TwoThirtyVoltsFiveAmps) {
  const OhmsLawView view = ac("230", "5", "", "0.85");
  ASSERT_TRUE(view.results);
  // P = 1150·0.85 = 977.5 W. With sinφ = √(1 − 0.85²) ≈ 0.527, Q is about 605.8 VAR. The apparent
  // power gets a kilo prefix, while P and Q, both below 1000, do not.
  EXPECT_EQ(tileValues(view), (std::vector<std::string>{"230.0 V", "5.00 A", "1.15 kVA", "977.5 W",
                                                        "605.8 VAR", "46.00 Ω"}));
  const auto& tiles = view.results->tiles;
  EXPECT_EQ(tiles[2].label, "Apparent");
  EXPECT_EQ(tiles[5].label, "Impedance Z");
  EXPECT_FALSE(tiles[0].computed);
  EXPECT_FALSE(tiles[1].computed);
  for (std::size_t k = 2; k < 6; ++k) EXPECT_TRUE(tiles[k].computed) << k;
  const auto& m = view.results->method;
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(text(m[0]), "Known: V, I + PF");
  // The power factor is always required in this mode, so "+ PF" follows the chosen pair without
  // emphasis.
  EXPECT_EQ(boldText(m[0]), "V, I");
  // Method lines stay in the base unit, so 1150 VA appears as 1.15e+3 here although the tile says
  // 1.15 kVA.
  EXPECT_EQ(text(m[1]), "S = V·I = 230.0·5.00 = 1.15e+3 VA");
  EXPECT_EQ(text(m[2]), "P = S·cosφ = 1.15e+3·0.85 = 977.5 W");
  EXPECT_EQ(text(m[3]), "Q = S·sinφ = 1.15e+3·0.527 = 605.8 VAR");
  // R = 46·0.85 = 39.10 and X = 46·0.527 ≈ 24.23 are side results in brackets, so the bold text is
  // Z alone.
  EXPECT_EQ(text(m[4]), "Z = V/I = 230.0/5.00 = 46.00 Ω  (R=Z·cosφ=39.10 Ω, X=Z·sinφ=24.23 Ω)");
  EXPECT_EQ(boldText(m[4]), "46.00 Ω");
  EXPECT_EQ(text(m[5]), "φ = acos(0.85) = 31.79°");
  EXPECT_EQ(boldText(m[5]), "31.79°");
  EXPECT_EQ(text(view.results->reference),
            "Reference: AC single-phase: S=V·I, P=S·cosφ, Q=S·sinφ, Z=√(R²+X²). Power triangle "
            "S²=P²+Q².");
  ASSERT_TRUE(view.drawing);
  // The drawing takes the resistive part, 39.1 Ω, and not the impedance of 46 Ω; likewise the real
  // power, 977.5 W, and not the 1150 VA.
  EXPECT_DOUBLE_EQ(view.drawing->ohms, 46 * 0.85);
  EXPECT_DOUBLE_EQ(view.drawing->watts, 1150 * 0.85);
  EXPECT_EQ(view.drawing->mode, "AC");
  EXPECT_TRUE(view.inputState("ac_PF").shown);
  EXPECT_FALSE(view.inputState("dc_V").shown);
}

// With S entered, the first derivation line finds the missing V or I (1150/5 = 230, or 1150/230 =
// 5), and the computed flag moves from the S tile to the tile that was left empty.
TEST(OhmsLawAc, ApparentPowerGiven) {
  const OhmsLawView fromS = ac("", "5", "1150", "0.85");
  ASSERT_TRUE(fromS.results);
  EXPECT_EQ(text(fromS.results->method[1]), "V = S/I = 1.15e+3/5.00 = 230.0 V");
  EXPECT_TRUE(fromS.results->tiles[0].computed);
  EXPECT_FALSE(fromS.results->tiles[2].computed);
  const OhmsLawView fromV = ac("230", "", "1150", "0.85");
  ASSERT_TRUE(fromV.results);
  EXPECT_EQ(text(fromV.results->method[1]), "I = S/V = 1.15e+3/230.0 = 5.00 A");
}

TEST(OhmsLawAc, UnityPowerFactor) {
  const OhmsLawView view = ac("230", "5", "", "1");
  ASSERT_TRUE(view.results);
  // At a power factor of 1 the sine is zero, so the reactive power and the angle both come out as
  // a plain "0".
  EXPECT_EQ(view.results->tiles[4].value + " " + view.results->tiles[4].unit, "0 VAR");
  EXPECT_EQ(text(view.results->method[5]), "φ = acos(1.0) = 0°");
  EXPECT_EQ(text(view.results->method[2]), "P = S·cosφ = 1.15e+3·1.0 = 1.15e+3 W");
}

TEST(OhmsLawAc, MessagesAndMarkedFields) {
  struct Case {
    OhmsLawState::Texts texts;
    std::string message;
    bool warning;
    std::set<std::string> invalid;
  };
  // A power factor above 1 has its own message, but a missing one shares the general message with
  // negative values. A zero voltage is not marked as invalid: it counts as missing, so the page
  // asks for another value with a warning.
  const Case cases[] = {
      {{"230", "5", "", "1.2"}, "Power factor cannot exceed 1.", false, {"PF"}},
      {{"230", "5", "", ""}, "Enter valid non-negative values (PF ≤ 1).", false, {"PF"}},
      {{"230", "-5", "", "0.85"}, "Enter valid non-negative values (PF ≤ 1).", false, {"I"}},
      {{"0", "5", "", "0.85"}, "Enter PF plus any two of V / I / S.", true, {}},
      {{"230", "5", "1150", "0.85"},
       "Enter PF and exactly two of V / I / S — clear one.",
       true,
       {}},
  };
  for (const Case& c : cases) {
    const OhmsLawView view = ac(c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
    ASSERT_TRUE(view.message) << c.message;
    EXPECT_FALSE(view.results);
    EXPECT_EQ(view.message->text, c.message);
    EXPECT_EQ(view.message->warning, c.warning);
    EXPECT_EQ(view.invalid, c.invalid);
  }
  EXPECT_TRUE(ac("230", "5", "", "1.2").inputState("ac_PF").invalid);
}

}  // namespace
}  // namespace korvane
