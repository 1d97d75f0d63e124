// The breaker sizing page: the defaults with every text, NEC duty and motor sizing, the fields
// each unit needs (hidden ones neither checked nor used), the validity rules, the range
// message, and where the trip-curve sketch puts its band, marker and thermal curve.
#include "calculators/pages/breaker_sizing_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/calc_view_text.h"

namespace korvane {
namespace {

using testing::spanText;
using testing::tileTexts;

// 50 kW gives 50000 / (√3 × 400 × 0.85) = 84.9 A, and the next standard rating is 100 A. The cable
// carries 90 A, enough for the load current but less than the breaker rating, so the last tile
// shows an error although a breaker is still recommended.
TEST(BreakerSizingPage, Defaults) {
  const BreakerSizingView v = evaluateBreakerSizing({});
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->label, "Recommended breaker");
  EXPECT_EQ(r.headline->value, "100 A · C");
  EXPECT_EQ(r.headline->tone, CalcTone::none);
  EXPECT_EQ(spanText(r.headline->notes[0]), "Ib 84.9 A · derate 1.00 @ 30°C");
  EXPECT_EQ(spanText(r.headline->notes[1]), "Icu ≥ 6.00 kA");
  // spanText drops the roles, so the emphasis of the last span is compared separately.
  EXPECT_EQ(r.headline->notes[1].back(), (Span{"6.00 kA", SpanRole::hintBold}));
  EXPECT_EQ(tileTexts(r), (std::vector<std::string>{"84.9", "84.9", "100", "CHECK"}));
  EXPECT_EQ(r.tiles[0].label, "Base current Ib");
  EXPECT_TRUE(r.tiles[0].computed);
  EXPECT_EQ(r.tiles[1].label, "Required In");
  EXPECT_EQ(r.tiles[2].note, "curve C · 84.9% util");
  EXPECT_EQ(r.tiles[3].label, "vs cable Iz");
  EXPECT_EQ(r.tiles[3].tone, CalcTone::error);
  EXPECT_EQ(r.tiles[3].note, "In 100 > Iz 90.0 A");
  ASSERT_EQ(r.method.size(), 4u);
  EXPECT_EQ(spanText(r.method[0]), "Ib = 50 kW·1000/(√3·400·0.85) = 84.9 A");
  EXPECT_EQ(r.method[0].back(), (Span{"84.9 A", SpanRole::bold}));
  EXPECT_EQ(spanText(r.method[1]), "Ib = 84.9 A · demand 1 · In≥Ib · margin 1.00 → design 84.9 A");
  EXPECT_EQ(spanText(r.method[2]), "÷ ambient derate 1.00 → required In ≥ 84.9 A → standard 100 A");
  EXPECT_EQ(spanText(r.method.back()),
            "Coordination: In 100 A > cable Iz 90.0 A ⚠ upsize cable. Icu ≥ prospective 6.00 kA.");
  EXPECT_TRUE(spanText(r.reference).starts_with("Reference: IEC 60364-4-43: "));
  ASSERT_TRUE(v.drawing);
  EXPECT_EQ(v.drawing->curve, "C");
  EXPECT_EQ(v.drawing->startMultiple, 1);
  EXPECT_EQ(v.drawing->ratingA, 100);
  EXPECT_EQ(v.inputState(kBkLoad).label, "Load");
  EXPECT_TRUE(v.inputState(kBkPf).shown);
  // Efficiency enters the sum for a load in HP, so it stays hidden with the default kW.
  EXPECT_FALSE(v.inputState(kBkEff).shown);
  EXPECT_TRUE(v.inputState(kBkDuty).shown);
  EXPECT_FALSE(v.inputState(kBkDevice).shown);
  EXPECT_FALSE(v.inputState(kBkOverload).shown);
}

// Standard 2 selects NEC, where continuous duty multiplies the current by 1.25: 84.9 × 1.25 = 106
// A, so 110 A. The utilisation is of that design current, 106.1 / 110 = 96.5%, not of the load
// current. The headline also loses its curve letter.
TEST(BreakerSizingPage, NecContinuousDuty) {
  BreakerSizingState s;
  s.standard = 2;
  const CalcResults r = *evaluateBreakerSizing(s).results;
  EXPECT_EQ(r.headline->value, "110 A");
  EXPECT_EQ(r.tiles[2].note, "ITCB · 96.5% util");
  EXPECT_EQ(spanText(r.method[1]),
            "Ib = 84.9 A · demand 1 · continuous 1.25 · margin 1.00 → design 106 A");
  EXPECT_TRUE(spanText(r.reference).starts_with("Reference: NEC 210.20/215.3 "));
  s.standard = 1;
  EXPECT_TRUE(
      spanText(evaluateBreakerSizing(s).results->reference).starts_with("Reference: BS 7671"));
}

// Two routes for a motor. Under the default standard the full-load current is divided by the
// ambient derating and rounded up to a rating with curve D: 25.5 / 0.91 = 28.0, so 32 A. Under NEC
// a maximum is worked out from the device type, and the rating is chosen within it.
TEST(BreakerSizingPage, Motors) {
  BreakerSizingState s;
  s.loadType = 1;
  s.load = "15";
  s.ambient = "40";
  BreakerSizingView v = evaluateBreakerSizing(s);
  CalcResults r = *v.results;
  EXPECT_EQ(r.headline->value, "32 A · D");
  EXPECT_EQ(r.tiles[3].label, "Overload set");
  // A motor's last tile holds the overload setting, 1.25 × 25.5 = 31.8 A, in place of the
  // comparison with the cable.
  EXPECT_EQ(r.tiles[3].value, "31.8");
  EXPECT_EQ(r.tiles[3].note, "on nameplate FLA");
  EXPECT_EQ(spanText(r.method[0]), "FLC = 15 kW·1000/(√3·400·0.85) = 25.5 A");
  EXPECT_EQ(spanText(r.method[1]),
            "FLC = 25.5 A · margin 1.00 ÷ derate 0.91 → In ≥ 28.0 A → 32 A, curve D");
  EXPECT_EQ(spanText(r.method[2]), "Overload relay ≈ 1.25×FLC = 31.8 A");
  // The sketch marks the motor's starting current at 6 times, where the default load has 1.
  EXPECT_EQ(v.drawing->startMultiple, 6);
  EXPECT_FALSE(v.inputState(kBkDuty).shown);
  EXPECT_FALSE(v.inputState(kBkDevice).shown);
  EXPECT_TRUE(v.inputState(kBkOverload).shown);
  EXPECT_EQ(v.inputState(kBkLoad).label, "Motor rating / FLC");

  // The reset brings back the default ambient and the rest, so nothing from the first motor
  // carries over.
  s = {};
  s.standard = 2;
  s.loadType = 1;
  s.unit = "HP";
  s.load = "20";
  s.voltage = "460";
  v = evaluateBreakerSizing(s);
  r = *v.results;
  // 2.5 × 24.5 = 61.2 A is an upper limit, so the rating is the standard size below it, 60 A, not
  // the next one above.
  EXPECT_EQ(r.headline->value, "60 A");
  EXPECT_EQ(spanText(r.headline->notes[1]), "Icu ≥ 6.00 kA · 430.52 max 61.2 A");
  EXPECT_EQ(r.tiles[1].label, "430.52 max");
  EXPECT_EQ(r.tiles[2].note, "ITCB · 40.8% util");
  EXPECT_EQ(spanText(r.method[0]), "FLC = 20 HP·746/(0.9·√3·460·0.85) = 24.5 A");
  EXPECT_EQ(spanText(r.method[1]),
            "FLC = 24.5 A. Branch SCGF max = 2.5×FLC = 61.2 A (430.52) → 60 A");
  EXPECT_EQ(spanText(r.method[2]),
            "Overload = 1.25×FLA = 30.6 A (430.32). Carry after derate: Ib/der = 24.5 A.");
  EXPECT_TRUE(spanText(r.reference).starts_with("Reference: NEC 430.52 "));
  EXPECT_TRUE(v.inputState(kBkDevice).shown);
  EXPECT_FALSE(v.inputState(kBkDuty).shown);
  EXPECT_TRUE(v.inputState(kBkEff).shown);
}

// A current entered in A needs no voltage, power factor or efficiency. Those three hold texts that
// would fail their checks if shown, so results here prove that hidden fields are skipped.
TEST(BreakerSizingPage, EnteredCurrentIgnoresTheHiddenFields) {
  BreakerSizingState s;
  s.unit = "A";
  s.load = "40";
  s.voltage = "";
  s.pf = "abc";
  s.eff = "-1";
  const BreakerSizingView v = evaluateBreakerSizing(s);
  // The view's own message is printed on failure, which tells which check turned the input down.
  ASSERT_TRUE(v.results) << (v.message ? v.message->text : "");
  EXPECT_FALSE(v.inputState(kBkVoltage).shown);
  EXPECT_FALSE(v.inputState(kBkPf).shown);
  EXPECT_FALSE(v.inputState(kBkEff).shown);
  EXPECT_FALSE(v.results->tiles[0].computed);
  EXPECT_EQ(spanText(v.results->method[0]), "Ib = 40 A (entered)");
}

// The system sets the divisor: √3 × V for 3, 2 × V for 2, and V alone for 0 and 1. kVA leaves out
// the power factor, and so does system 0 even in kW, whereas HP brings in 746 and the efficiency:
// 746 / (0.9 × 400 × 0.85) = 2.44 A.
TEST(BreakerSizingPage, LoadLineBySystemAndUnit) {
  struct Case {
    int system;
    std::string unit, load, line;
  };
  const Case cases[] = {
      {3, "kVA", "10", "Ib = 10 kVA·1000/(√3·400) = 14.4 A"},
      {2, "kVA", "10", "Ib = 10 kVA·1000/(2·400) = 12.5 A"},
      {0, "kW", "2", "Ib = 2 kW·1000/(400) = 5.00 A"},
      {1, "HP", "1", "Ib = 1 HP·746/(0.9·400·0.85) = 2.44 A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BreakerSizingState s;
    s.system = c.system;
    s.unit = c.unit;
    s.load = c.load;
    const BreakerSizingView v = evaluateBreakerSizing(s);
    ASSERT_TRUE(v.results);
    EXPECT_EQ(spanText(v.results->method[0]), c.line);
    // The power factor field is shown exactly when the line above uses it.
    EXPECT_EQ(v.inputState(kBkPf).shown, c.unit != "kVA" && c.system != 0);
  }
}

// Starting from valid defaults, each case spoils or changes one field through a pointer to member,
// so the set of invalid keys must hold that key and no other.
TEST(BreakerSizingPage, Validity) {
  struct Case {
    std::string BreakerSizingState::*field;
    std::string text;
    std::string key;  // empty: valid
  };
  const Case cases[] = {
      {&BreakerSizingState::pf, "1", ""},
      {&BreakerSizingState::pf, "1.01", kBkPf},
      {&BreakerSizingState::ambient, "-10", ""},
      {&BreakerSizingState::ambient, "", kBkAmbient},
      {&BreakerSizingState::margin, "0", ""},
      {&BreakerSizingState::margin, "-1", kBkMargin},
      {&BreakerSizingState::load, "0", kBkLoad},
      {&BreakerSizingState::voltage, "", kBkVoltage},
      {&BreakerSizingState::demand, "x", kBkDemand},
      {&BreakerSizingState::iz, "0", kBkIz},
      {&BreakerSizingState::ik, "", kBkIk},
      {&BreakerSizingState::eff, "", ""},  // hidden
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " '" + c.text + "'");
    BreakerSizingState s;
    // Member access binds tighter than .*, so this reads as s.*(c.field).
    s.*c.field = c.text;
    const BreakerSizingView v = evaluateBreakerSizing(s);
    if (c.key.empty()) {
      EXPECT_TRUE(v.results);
      // A valid case has no message, so the checks below must be skipped for it.
      continue;
    }
    EXPECT_EQ(v.invalid, std::set<std::string>{c.key});
    EXPECT_FALSE(v.results);
    EXPECT_EQ(v.message->text, "Check inputs — positive values; PF/η ≤ 1.");
    EXPECT_FALSE(v.message->warning);
  }
  // The ambient may be negative, and below 30°C the factor rises above 1.
  BreakerSizingState cold;
  cold.ambient = "-10";
  EXPECT_EQ(spanText(evaluateBreakerSizing(cold).results->headline->notes[0]),
            "Ib 84.9 A · derate 1.08 @ -10°C");
}

// 1000 kW draws about 1700 A, beyond the largest rating, while the unit "W" gives no current at
// all. Both end in the same warning, with no field marked, since the texts themselves pass their
// checks.
TEST(BreakerSizingPage, BeyondTheLargestRatingOnlyTheRangeMessage) {
  BreakerSizingState large;
  large.load = "1000";
  BreakerSizingState unknownUnit;  // no current can be worked out of it
  unknownUnit.unit = "W";
  for (const BreakerSizingState& s : {large, unknownUnit}) {
    SCOPED_TRACE(s.unit);
    const BreakerSizingView v = evaluateBreakerSizing(s);
    EXPECT_FALSE(v.results);
    EXPECT_FALSE(v.drawing);
    EXPECT_TRUE(v.invalid.empty());
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text,
              "Required rating exceeds the standard size range — use a larger frame / parallel "
              "devices.");
    EXPECT_TRUE(v.message->warning);
  }
}

// The horizontal axis is logarithmic from 1 at 54 to 30 at 430: a multiple of 5 lies at 54 + 376 ×
// ln 5 / ln 30 = 231.92. Vertically, longer times have the smaller y, with 100 s at 24 and 0.01 s
// at 196.
TEST(BreakerSizingPage, CurveSketchGeometry) {
  EXPECT_DOUBLE_EQ(breakerCurveX(1), 54);
  EXPECT_DOUBLE_EQ(breakerCurveX(30), 430);
  EXPECT_NEAR(breakerCurveX(5), 231.92, 0.005);
  EXPECT_NEAR(breakerCurveX(10), 308.55, 0.005);
  EXPECT_NEAR(breakerCurveX(6), 252.08, 0.005);
  EXPECT_DOUBLE_EQ(breakerCurveY(100), 24);
  EXPECT_DOUBLE_EQ(breakerCurveY(0.01), 196);
  const TripBand bands[] = {mcbTripBand("B"), mcbTripBand("C"), mcbTripBand("D"), mcbTripBand("Z")};
  EXPECT_DOUBLE_EQ(bands[0].lo, 3);
  EXPECT_DOUBLE_EQ(bands[2].hi, 20);
  // An unknown curve letter still gets a band, 5 to 10, so the sketch can be drawn.
  EXPECT_DOUBLE_EQ(bands[3].lo, 5);
  EXPECT_DOUBLE_EQ(bands[3].hi, 10);
  // 1.1, 1.21, … up to 5: 16 points, the first capped at 100 s.
  const std::vector<DesignPoint> thermal = breakerThermalCurve(5);
  // Each point's multiple is 1.1 times the one before. The sixteenth is 1.1^16 = 4.59, and the
  // next would be 5.05, past the limit of 5.
  ASSERT_EQ(thermal.size(), 16u);
  EXPECT_DOUBLE_EQ(thermal.front().y, 24);
  EXPECT_NEAR(thermal.front().x, breakerCurveX(1.1), 1e-9);
  EXPECT_LE(thermal.back().x, breakerCurveX(5));
  EXPECT_DOUBLE_EQ(thermal[2].y, 24);  // still above 100 s at 1.331
  // The fourth point, 1.1^4 = 1.4641, is the first below the cap: 80 / (1.4641² - 1) + 0.02 =
  // 69.97 s. At 1.331 the same formula gives about 103.7 s, which is cut to 100.
  const double m = 1.1 * 1.1 * 1.1 * 1.1;
  EXPECT_NEAR(thermal[3].y, breakerCurveY(80 / (m * m - 1) + 0.02), 1e-9);
}

}  // namespace
}  // namespace korvane
