// The short-circuit page: its defaults, the shown current by fault type, the voltage factor in
// the notes and reference, a finite grid, and the Z0/Z1 field checked only for a line-to-ground
// fault.
#include "calculators/pages/short_circuit_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/calc_view_text.h"

namespace korvane {
namespace {

using testing::spanText;

TEST(ShortCircuitPage, Defaults) {
  const ShortCircuitView v = evaluateShortCircuit({});
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->label, "Ik″ 3-phase");
  EXPECT_EQ(r.headline->value, "25.3 kA");
  EXPECT_EQ(r.headline->tone, CalcTone::none);
  EXPECT_EQ(spanText(r.headline->notes[0]), "peak iₚ = 56.4 kA");
  EXPECT_EQ(r.headline->notes[0].back(), (Span{"56.4 kA", SpanRole::hintBold}));
  // R/X is 1.76/9.44 = 0.19, so κ = 1.02 + 0.98·e^(-0.56) = 1.58, and the peak is 1.58 × √2 ×
  // 25.26 = 56.4 kA.
  EXPECT_EQ(spanText(r.headline->notes[1]), "c=1.05 · κ=1.58 · R/X=0.19");
  ASSERT_EQ(r.tiles.size(), 4u);
  const std::string values[] = {"25.3", "56.4", "21.9", "9.6"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.tiles[i].value, values[i]) << r.tiles[i].label;
    EXPECT_TRUE(r.tiles[i].computed);
  }
  EXPECT_EQ(r.tiles[3].note, "R 1.8 · X 9.4");
  EXPECT_EQ(r.tiles[3].unit, "mΩ");
  // The lines follow the order of the calculation, each using results from above. The figures
  // correspond to Sn = 1000 kVA and Pcu in kW: Z_T is 0.06·400²/10⁶ = 9.60 mΩ, R_T is
  // 11000·400²/10¹² = 1.76 mΩ, and X_T is √(9.60² - 1.76²) = 9.44 mΩ. Tiles show the same results
  // to one decimal.
  const std::vector<std::string> lines = {
      "Z_T = (uk/100)·Un²/Sn = (6/100)·400²/Sn = 9.60 mΩ",
      "R_T = Pcu·Un²/Sn² = 11·400²/Sn² = 1.76 mΩ",
      "X_T = √(Z_T² - R_T²) = 9.44 mΩ",
      "Grid: infinite bus (Sk″=0)",
      "Z_k = R+jX = 1.76 + j9.44 = 9.60 mΩ",
      "Ik″ = c·Un/(√3·Zk) = 1.05·400/(√3·9.60m) = 25.26 kA",
      "κ = 1.02+0.98·e^(-3R/X) = 1.580 -> iₚ = κ√2·Ik″ = 56.44 kA",
      "Ik L-L = (√3/2)·Ik″ = 0.866·25.26 = 21.88 kA",
  };
  ASSERT_EQ(r.method.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(spanText(r.method[i]), lines[i]);
  EXPECT_EQ(r.method[5].back(), (Span{"25.26 kA", SpanRole::bold}));
  const std::string ref = spanText(r.reference);
  EXPECT_TRUE(ref.starts_with(
      "Reference: IEC 60909-0 — Ik″ = c·Un/(√3·Zk), cmax 1.05 (LV, max/equipment). Z_T="))
      << ref;
  EXPECT_TRUE(
      ref.ends_with("=Ik″. Not modelled: rotating-machine fault contribution, thermal "
                    "Ith."));
  ASSERT_TRUE(v.drawing);
  // The drawing receives the unrounded current in kA, not the headline's 25.3.
  EXPECT_NEAR(v.drawing->ka, 25.259, 1e-3);
  EXPECT_EQ(v.drawing->label, "Ik″ 3-phase");
  EXPECT_FALSE(v.inputState(kScZ0Ratio).shown);
}

TEST(ShortCircuitPage, FaultTypeChoosesTheShownCurrent) {
  ShortCircuitState s;
  s.fault = ShortCircuitState::kLineLine;
  ShortCircuitView v = evaluateShortCircuit(s);
  // The line-to-line current is √3/2 of the three-phase one, 0.866 × 25.26 = 21.88 kA. The fault
  // type changes the headline and the drawing's label, but the tiles and the eight method lines
  // remain.
  EXPECT_EQ(v.results->headline->label, "Ik L-L");
  EXPECT_EQ(v.results->headline->value, "21.9 kA");
  EXPECT_EQ(v.results->tiles[0].value, "25.3");  // the tiles stay
  EXPECT_EQ(v.drawing->label, "Ik L-L");
  EXPECT_EQ(v.results->method.size(), 8u);

  s.fault = ShortCircuitState::kLineGround;
  s.z0Ratio = "3";
  v = evaluateShortCircuit(s);
  EXPECT_TRUE(v.inputState(kScZ0Ratio).shown);
  // With Z0 = 3·Z1 the formula √3·c·Un/(2Z1+Z0) becomes √3·c·Un/(5·Z1). Against c·Un/(√3·Z1) for
  // three phases that is a ratio of 3/5, so 25.26 kA becomes 15.16 kA. This fault type also adds a
  // ninth method line and a caveat in the reference.
  EXPECT_EQ(v.results->headline->label, "Ik L-G");
  EXPECT_EQ(v.results->headline->value, "15.2 kA");  // 0.6 × Ik3
  ASSERT_EQ(v.results->method.size(), 9u);
  EXPECT_EQ(spanText(v.results->method[8]),
            "L-G (simplified, Z0=3.00·Z1): √3·c·Un/(2Z1+Z0) = 15.16 kA");
  EXPECT_NE(spanText(v.results->reference)
                .find("L-G uses simplified Z0=ratio·Z1 — enter true Z0/Z1 for accuracy. Not "),
            std::string::npos);
}

TEST(ShortCircuitPage, VoltageFactorByLevelAndBasis) {
  struct Case {
    int level, basis;
    std::string note, cite;
  };
  // Level 0 is LV and 1 is MV; basis 0 takes the maximum factor and 1 the minimum. The pair 0, 0
  // is covered by the defaults test. The separator at the end of each note matters, because a bare
  // "c=1" would also match "c=1.1".
  const Case cases[] = {
      {0, 1, "c=0.95 · ", "cmin 0.95 (LV, min/protection)"},
      {1, 0, "c=1.1 · ", "cmax 1.1 (MV, max/equipment)"},
      {1, 1, "c=1 · ", "cmin 1 (MV, min/protection)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cite);
    ShortCircuitState s;
    s.level = c.level;
    s.basis = c.basis;
    // The results are copied because the view is a temporary that ends with this statement, and a
    // reference into it would dangle.
    const CalcResults r = *evaluateShortCircuit(s).results;
    EXPECT_TRUE(spanText(r.headline->notes[1]).starts_with(c.note));
    EXPECT_NE(spanText(r.reference).find(c.cite), std::string::npos);
  }
}

TEST(ShortCircuitPage, FiniteGrid) {
  ShortCircuitState s;
  s.grid = "500";
  const CalcResults r = *evaluateShortCircuit(s).results;
  // A non-zero grid power replaces the infinite-bus line. c·Un²/Sk″ = 1.05·400²/(500·10⁶) is about
  // 0.336 mΩ, split into R and X. Added to the transformer this gives R 1.79 and X 9.77, so Zk is
  // about 9.93 mΩ and the current falls from 25.3 to 24.4 kA.
  EXPECT_EQ(spanText(r.method[3]), "Z_grid: R 0.03, X 0.33 mΩ");
  EXPECT_EQ(r.headline->value, "24.4 kA");
}

TEST(ShortCircuitPage, Validity) {
  struct Case {
    int fault;
    // A pointer to member lets a row name the one text field it replaces; the other fields keep
    // their defaults, so a failure can be traced to that field.
    std::string ShortCircuitState::*field;
    std::string text;
    std::string key;  // empty: valid
  };
  const Case cases[] = {
      {0, &ShortCircuitState::grid, "", kScGrid},
      {0, &ShortCircuitState::grid, "-1", kScGrid},
      {0, &ShortCircuitState::un, "0", kScUn},
      {0, &ShortCircuitState::pcu, "", kScPcu},
      {0, &ShortCircuitState::r, "-0.1", kScR},
      {0, &ShortCircuitState::x, "abc", kScX},
      {0, &ShortCircuitState::z0Ratio, "", ""},    // hidden: empty reads 1
      {0, &ShortCircuitState::z0Ratio, "-1", ""},  // hidden: not checked
      {2, &ShortCircuitState::z0Ratio, "", kScZ0Ratio},
      {2, &ShortCircuitState::z0Ratio, "-1", kScZ0Ratio},
      {2, &ShortCircuitState::z0Ratio, "0", ""},
  };
  // Serves as the baseline for the rows whose ratio field is hidden.
  const CalcResults defaults = *evaluateShortCircuit({}).results;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " '" + c.text + "'");
    ShortCircuitState s;
    s.fault = c.fault;
    s.*c.field = c.text;
    const ShortCircuitView v = evaluateShortCircuit(s);
    if (c.key.empty()) {
      ASSERT_TRUE(v.results);
      EXPECT_TRUE(v.invalid.empty());
      // A hidden ratio must not leak into the three-phase current, even when its text is unusable.
      // With fault 2 the ratio is part of the formula, so the headline rightly differs from the
      // baseline and is not compared.
      if (c.fault == 0) {
        EXPECT_EQ(v.results->headline->value, defaults.headline->value);
      }
      continue;
    }
    // The set must hold exactly the changed field's key, so marking an extra field also fails.
    // Invalid input leaves neither results nor a drawing, just one message shared by these fields.
    EXPECT_EQ(v.invalid, std::set<std::string>{c.key});
    EXPECT_FALSE(v.results);
    EXPECT_FALSE(v.drawing);
    EXPECT_EQ(v.message->text, "Voltage, Sn, uk, Pcu must be > 0; grid/cable ≥ 0.");
    EXPECT_FALSE(v.message->warning);
  }
}

}  // namespace
}  // namespace korvane
