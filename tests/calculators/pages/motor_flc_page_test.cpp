// The motor full-load current page: the table look-up's ties and ends, the computation, its
// tolerance flag and the validation of the four figures.
#include "calculators/pages/motor_flc_page.h"

#include <gtest/gtest.h>

#include <string>

#include "calculators/calculations/motor_flc.h"

namespace korvane {
namespace {

// Joins the span texts and drops their roles, so a role that matters needs its own check.
std::string text(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// Row and column are each chosen by distance. 0.625 HP lies 0.125 from both 0.5 and 0.75, and 345
// V lies 115 from both 230 and 460; in both ties the smaller value wins. Figures outside the table
// take the nearest end row without an error.
TEST(NecLookup, NearestRowAndColumnWithTiesToTheSmaller) {
  struct Case {
    int phases;
    double hp, volts;
    std::string row;
    int column;
    double amps;
  };
  const Case cases[] = {
      {3, 0.625, 460, "0.5", 460, 1.1},  // halfway between rows: the smaller
      {3, 20, 345, "20", 230, 54},       // halfway between columns: the lower
      {3, 20.1, 400, "20", 460, 27},    {3, 300, 460, "200", 460, 240},  // beyond the last row
      {3, 0.1, 600, "0.5", 575, 0.9},                                    // below the first row
      {1, 20, 230, "10", 230, 50},  // single-phase table ends at 10 HP
      {1, 7.5, 115, "7.5", 115, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    const NecFlc r = necLookup(c.phases, c.hp, c.volts);
    // The row comes back as the text printed in the table and the column as a number.
    EXPECT_EQ(r.horsepower, c.row);
    EXPECT_EQ(r.volts, c.column);
    EXPECT_DOUBLE_EQ(r.amps, c.amps);
  }
}

// 15 kW is 20.1 HP, nearest to the 20 HP row, and 400 V is nearer to 460 than to 230, which gives
// 27 A. The computed 28.30 A is 5% above that.
TEST(MotorFlcPage, InitialInputs) {
  const MotorFlcView v = evaluateMotorFlc({});
  ASSERT_TRUE(v.results);
  const auto& t = v.results->tiles;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].value, "28.30");
  EXPECT_EQ(t[0].note, "from η · PF");
  EXPECT_EQ(t[1].value, "27.00");
  EXPECT_EQ(t[1].note, "20 HP @ 460 V · Δ +5%");
  EXPECT_EQ(t[1].tone, CalcTone::none);
  // Conductor and breaker figures come from the table current, not the computed one: 1.25·27 =
  // 33.75 A and 2.5·27 = 67.50 A.
  EXPECT_EQ(t[2].value, "33.75");
  EXPECT_EQ(t[3].value, "67.50");
  for (const auto& tile : t) EXPECT_EQ(tile.unit, "A");

  const auto& m = v.results->method;
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(text(m[0]), "P = 15.00 kW (20.1 HP)");
  EXPECT_EQ(text(m[1]), "I = P / (√3·V·η·cosφ) = 15000 / (1.732·400·0.9·0.85) = 28.30 A");
  EXPECT_EQ(text(m[2]), "NEC 430.250: 20 HP @ 460 V → 27 A (sizing basis)");
  EXPECT_EQ(m[2][1].role, SpanRole::bold);
  EXPECT_EQ(text(m[3]), "Conductor ≥ 125%·27 = 33.75 A");
  EXPECT_EQ(text(m[4]), "Breaker screen ≤ 250%·27 = 67.50 A (430.52 ITCB max)");
  EXPECT_EQ(text(v.results->reference),
            "Reference: Computed I = P/(√3·V·η·cosφ) [3-ph] (IEC). Table NEC 430.250 — use "
            "table FLC for conductor/branch sizing (430.6(A)(1)); overload uses nameplate FLA "
            "(430.32).");
  ASSERT_TRUE(v.plate);
  EXPECT_EQ(v.plate->phases, 3);
  EXPECT_DOUBLE_EQ(v.plate->tableFlc, 27);
  EXPECT_EQ(v.inputState(kMotorRatedPower).label, "Rated power (kW)");
}

// Changing the unit leaves the typed 15 alone, so it now means 15 HP, or 11.19 kW.
TEST(MotorFlcPage, HorsepowerKeepsTheNumberAndSinglePhaseUsesItsTable) {
  MotorFlcState s;
  s.powerUnit = 1;
  MotorFlcView v = evaluateMotorFlc(s);
  ASSERT_TRUE(v.results);
  EXPECT_EQ(text(v.results->method[0]), "P = 11.19 kW (15.0 HP)");
  EXPECT_EQ(v.inputState(kMotorRatedPower).label, "Rated power (HP)");

  // Resets every field, including the power unit, so the 2 below is in kilowatts.
  s = {};
  s.phase = 0;
  s.ratedPower = "2";
  s.voltage = "230";
  v = evaluateMotorFlc(s);
  ASSERT_TRUE(v.results);
  EXPECT_EQ(text(v.results->method[1]), "I = P / (V·η·cosφ) = 2000 / (230·0.9·0.85) = 11.37 A");
  // 2 kW is 2.68 HP, nearer to the 3 HP row than to 2 HP.
  EXPECT_NE(text(v.results->method[2]).find("NEC 430.248: 3 HP @ 230 V → 17 A"), std::string::npos);
  EXPECT_EQ(v.plate->phases, 1);
}

// The difference is taken relative to the table current. 40.1 A against 27 A is +48% and 15.1 A
// against 22 A is −32%, so both signs are covered.
TEST(MotorFlcPage, OverFifteenPercentEitherWayFlagsTheTableTileAndWarns) {
  struct Case {
    std::string volts, eta, pf, note;
  };
  const Case cases[] = {
      {"400", "0.90", "0.6", "20 HP @ 460 V · Δ +48%"},  // 40.1 A against 27 A
      {"575", "1", "1", "20 HP @ 575 V · Δ -32%"},       // 15.1 A against 22 A
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    MotorFlcState s;
    s.voltage = c.volts;
    s.efficiency = c.eta;
    s.powerFactor = c.pf;
    const MotorFlcView v = evaluateMotorFlc(s);
    ASSERT_TRUE(v.results);
    EXPECT_EQ(v.results->tiles[1].tone, CalcTone::warn);
    EXPECT_EQ(v.results->tiles[1].note, c.note);
    const std::string ref = text(v.results->reference);
    const std::string warning =
        " ⚠ Computed vs table differ >15% — check η, PF, or voltage basis (IEC 400V vs NEC 460V).";
    // Without this check a shorter reference would make the unsigned subtraction below wrap
    // around, and substr would throw instead of the test failing cleanly.
    ASSERT_GE(ref.size(), warning.size());
    EXPECT_EQ(ref.substr(ref.size() - warning.size()), warning);
  }
}

// Every bad field is marked at once, and a blank or non-numeric text counts as bad just like zero.
// Efficiency and power factor may be exactly 1.
TEST(MotorFlcPage, ValidationMarksEachBadField) {
  struct Case {
    std::string power, volts, eta, pf;
    std::set<std::string> invalid;
  };
  const Case cases[] = {
      {"15", "400", "1", "1", {}},
      {"15", "400", "1.01", "0.85", {kMotorEfficiency}},
      {"15", "400", "0.9", "1.01", {kMotorPowerFactor}},
      {"", " ", "abc", "0", {kMotorRatedPower, kMotorVoltage, kMotorEfficiency, kMotorPowerFactor}},
      {"-1", "400", "0.9", "0.85", {kMotorRatedPower}},
  };
  for (const Case& c : cases) {
    MotorFlcState s;
    s.ratedPower = c.power;
    s.voltage = c.volts;
    s.efficiency = c.eta;
    s.powerFactor = c.pf;
    const MotorFlcView v = evaluateMotorFlc(s);
    EXPECT_EQ(v.invalid, c.invalid);
    if (c.invalid.empty()) {
      EXPECT_TRUE(v.results);
    } else {
      EXPECT_FALSE(v.results);
      // The plate is withheld along with the results, so no stale or partial figures are drawn
      // beside the message.
      EXPECT_FALSE(v.plate);
      ASSERT_TRUE(v.message);
      EXPECT_EQ(v.message->text, "All values > 0; η and PF ≤ 1.");
      EXPECT_FALSE(v.message->warning);
    }
  }
}

}  // namespace
}  // namespace korvane
