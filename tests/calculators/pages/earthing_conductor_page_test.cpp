// The earthing conductor page: the adiabatic size with its simplified rule and validity
// warning, the grounding conductor table's rows and its missing aluminium size, and each
// method's own inputs.
#include "calculators/pages/earthing_conductor_page.h"

#include <gtest/gtest.h>

#include <string>

#include "calculators/calculations/earthing_conductor.h"

namespace korvane {
namespace {

// Evaluates the earthing conductor page for both of its methods and compares the view with worked
// figures. The state's method field chooses between the adiabatic equation, which uses fault
// current and time, and a table lookup by the rating of the protective device. Each evaluation
// takes the whole state and returns either results with a drawing or a message, along with which
// input groups are shown. This helper flattens styled spans to plain text for the comparisons.
std::string text(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

TEST(EarthingPage, InitialAdiabaticInputs) {
  const EarthingConductorView v = evaluateEarthingConductor({});
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_FALSE(r.caveat);
  EXPECT_EQ(r.headline->label, "Required PE conductor");
  EXPECT_EQ(r.headline->value, "35 mm²");
  EXPECT_EQ(text(r.headline->notes[0]), "calculated 31.3 mm² · k=143");
  EXPECT_EQ(text(r.headline->notes[1]), "Cu PVC · separate");
  ASSERT_EQ(r.tiles.size(), 6u);
  const std::string values[] = {"31.3", "35", "143", "20.0", "10.0 kA / 0.20s", "2.5–4"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.tiles[i].value, values[i]) << r.tiles[i].label;
  EXPECT_EQ(r.tiles[2].note, "30°C start");
  EXPECT_EQ(r.tiles[5].label, "Min mechanical");
  EXPECT_FALSE(r.tiles[4].computed);
  ASSERT_EQ(r.method.size(), 5u);
  EXPECT_EQ(text(r.method[0]), "S = √(I²·t) / k = √(10000² × 0.20) / 143");
  EXPECT_EQ(text(r.method[1]), "= (10000 × √0.20) / 143 = 31.27 mm² → standard 35 mm²");
  EXPECT_EQ(text(r.method[2]), "k = 143 (Cu, PVC, PE not in cable, 30°C initial)");
  EXPECT_EQ(text(r.method[3]), "Let-through I²t = I²·t = 10000²×0.20 = 20.0 ×10⁶ A²s");
  EXPECT_EQ(text(r.method[4]),
            "Min mechanical PE = 2.5–4 mm² (Cu, protected/unprotected — BS 7671 543.1.1)");
  ASSERT_TRUE(v.drawing);
  // The drawing takes the chosen standard size, not the calculated 31.27.
  EXPECT_DOUBLE_EQ(v.drawing->mm2, 35);
  EXPECT_FALSE(v.inputState(kEarthingNecInputs).shown);
}

// The phase size is optional. A usable one replaces the mechanical minimum in the last tile and
// the last method line: 10 stays 10, 25 gives 16, and 95 halves to 47.5 and goes up to 50. An
// unusable one leaves the mechanical minimum in place and marks no input as invalid, so the
// adiabatic result still appears.
TEST(EarthingPage, SimplifiedRuleFromThePhaseSize) {
  struct Case {
    std::string phase;
    std::string rule;  // empty: no rule
  };
  const Case cases[] = {{"95", "50"}, {"25", "16"}, {"10", "10"}, {"0", ""},
                        {"abc", ""},  {"", ""},     {"1200", ""}};
  for (const Case& c : cases) {
    // Adds the phase text to each failure inside the loop body, since the expectations there do
    // not print it themselves.
    SCOPED_TRACE(c.phase);
    EarthingConductorState s;
    s.phaseCsa = c.phase;
    const EarthingConductorView v = evaluateEarthingConductor(s);
    ASSERT_TRUE(v.results);
    EXPECT_TRUE(v.invalid.empty());
    const CalcResultTile& last = v.results->tiles.back();
    if (c.rule.empty()) {
      EXPECT_EQ(last.label, "Min mechanical");
    } else {
      EXPECT_EQ(last.label, "Simplified rule");
      EXPECT_EQ(last.value, c.rule);
      EXPECT_EQ(last.note, "Sₚₕ " + c.phase + "→ table 54.7");
      EXPECT_EQ(text(v.results->method[4]), "Simplified (IEC 543.1.2): Sₚₕ " + c.phase + " → PE " +
                                                c.rule +
                                                " mm² — take the smaller adequate of the two.");
    }
  }
}

TEST(EarthingPage, LongTimeWarnsAboveResultsAndLargeFaultsPassTheTable) {
  EarthingConductorState s;
  // 10000 × √6 / 143 = 171.3 mm², which goes up to 185. A time over 5 s adds a caveat but does not
  // hold back the result.
  s.disconnectionTime = "6";
  EarthingConductorView v = evaluateEarthingConductor(s);
  ASSERT_TRUE(v.results);
  EXPECT_EQ(v.results->caveat, "t > 5 s: adiabatic equation not valid (heat loss significant).");
  EXPECT_EQ(v.results->headline->value, "185 mm²");  // 171.3 mm²

  s = {};
  s.faultCurrent = "80000";
  // The unit is the factor that turns the typed number into amperes, 1 for A and 1000 for kA.
  // 80000 × √5 / 143 = 1250.9 mm² lies above the largest standard size of 500, so the headline
  // shows a dash and the drawing falls back to the calculated area.
  s.faultCurrentUnit = 1;  // the same number read in amperes
  s.disconnectionTime = "5";
  v = evaluateEarthingConductor(s);  // 1251 mm²
  EXPECT_EQ(v.results->headline->value, "—");
  EXPECT_EQ(v.results->tiles[1].value, ">500");
  EXPECT_NE(text(v.results->method[1]).find("→ standard — mm²"), std::string::npos);
  EXPECT_NEAR(v.drawing->mm2, 1250.9, 0.1);
}

TEST(EarthingPage, InvalidFaultOrTimeIsAWarningLine) {
  for (const auto& [fault, time] : {std::pair{"", "0.2"}, {"10", "0"}, {"x", "-1"}}) {
    EarthingConductorState s;
    s.faultCurrent = fault;
    s.disconnectionTime = time;
    // A bad phase size must stay out of the invalid set even when another input is refused.
    s.phaseCsa = "abc";
    const EarthingConductorView v = evaluateEarthingConductor(s);
    EXPECT_FALSE(v.results);
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, "Enter positive fault current and time.");
    EXPECT_TRUE(v.message->warning);
    EXPECT_FALSE(v.invalid.empty());
    EXPECT_FALSE(v.invalid.contains(kEarthingPhaseCsa));
  }
}

// A rating takes the first row that reaches it: 100 A is still 13.3 mm², and 101 A moves to the
// next row with 21.2. Ratings below the first row use that row, so 1 A gives 2.08. Aluminium has
// no size at 15 A, which comes back as nullopt, not as zero.
TEST(NecEgc, RowsByRating) {
  struct Case {
    const char* material;
    double rating;
    std::optional<double> size;
  };
  const Case cases[] = {{"Cu", 100, 13.3}, {"Cu", 101, 21.2},        {"Cu", 2500, 207},
                        {"Al", 2500, 304}, {"Al", 15, std::nullopt}, {"Al", 16, 5.26},
                        {"Cu", 1, 2.08}};
  for (const Case& c : cases) EXPECT_EQ(necEgc(c.material, c.rating), c.size) << c.rating;
}

TEST(EarthingPage, TableMethod) {
  EarthingConductorState s;
  s.method = EarthingConductorState::kNec;
  EarthingConductorView v = evaluateEarthingConductor(s);
  ASSERT_TRUE(v.results);
  EXPECT_EQ(v.results->headline->label, "Equipment grounding conductor");
  EXPECT_EQ(v.results->headline->value, "13.3 mm²");
  EXPECT_EQ(text(v.results->headline->notes[0]), "Cu · OCPD 100 A");
  ASSERT_EQ(v.results->tiles.size(), 3u);
  EXPECT_EQ(v.results->tiles[1].value, "100");
  EXPECT_EQ(v.results->tiles[2].value, "Cu");
  EXPECT_EQ(text(v.results->method[0]),
            "NEC 250.122 table lookup by overcurrent device rating 100 A → 13.3 mm² Cu");
  EXPECT_TRUE(v.inputState(kEarthingNecInputs).shown);
  EXPECT_FALSE(v.inputState(kEarthingIecInputs).shown);

  // The rating is valid here and the table simply has no aluminium entry for it, so the page must
  // warn and draw nothing instead of falling back to copper.
  s.necMaterial = "Al";
  s.ocpdRating = "15";
  v = evaluateEarthingConductor(s);
  EXPECT_FALSE(v.results);
  EXPECT_FALSE(v.drawing);
  ASSERT_TRUE(v.message);
  EXPECT_EQ(v.message->text, "No aluminium size for this rating.");
  EXPECT_TRUE(v.message->warning);

  // With the rating empty, the request for a rating takes the place of the aluminium warning,
  // although Al is still selected.
  s.ocpdRating = "";
  v = evaluateEarthingConductor(s);
  EXPECT_EQ(v.message->text, "Enter OCPD rating.");
  EXPECT_EQ(v.invalid, std::set<std::string>{kEarthingRating});
  // The adiabatic method's material is its own.
  EXPECT_EQ(s.iecMaterial, "Cu");
}

}  // namespace
}  // namespace korvane
