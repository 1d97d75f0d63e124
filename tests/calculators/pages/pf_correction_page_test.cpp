// The power-factor correction page's evaluation: defaults, modes with their labels and method
// lines, the result-level messages, single phase and bank steps, and the triangle's geometry.
#include "calculators/pages/pf_correction_page.h"

#include <gtest/gtest.h>

#include <string>

#include "view_testing.h"

namespace korvane {
namespace {

using testing::boldOf;
using testing::expectTiles;
using testing::spanText;

// Fills the two mode-dependent fields from the mode's own defaults. The target power factor and
// the voltage keep the defaults of PfTexts, which the rows below rely on for 400 V.
PfTexts modeTexts(const PfMode& m) {
  PfTexts t;
  t.a = std::string(m.aDefault);
  t.b = std::string(m.bDefault);
  return t;
}

// The default state and texts describe 100 kW at 0.70, corrected to 0.95, on a 400 V, 50 Hz
// three-phase supply with a delta bank in four steps. The other tests change parts of this case,
// so their numbers can be compared with these.
TEST(PfCorrectionPage, DefaultsShowTilesAndMethod) {
  const PfView v = pfCorrectionView({}, {});
  ASSERT_TRUE(v.results);
  EXPECT_FALSE(v.results->headline);
  // S falls from 100/0.7 = 142.9 to 100/0.95 = 105.3 kVA, and the line current falls in the same
  // ratio: 1 − 0.7/0.95 is about 26 %. The four stages share the bank equally, 69.15/4 = 17.3
  // kVAR.
  expectTiles(v.results->tiles, {
                                    {"Required kVAR", "69.2", "kVAR", true, nullptr},
                                    {"Capacitor / phase", "458.6", "µF", true, "delta"},
                                    {"Existing PF (cosφ₁)", "0.700", "", false, "entered"},
                                    {"Active power P", "100.0", "kW", false, nullptr},
                                    {"Cap current", "57.6", "A", true, nullptr},
                                    {"Per stage (4)", "17.3", "kVAR", true, nullptr},
                                    {"kVA before → after", "142.9→105.3", "kVA", true, nullptr},
                                    {"Line I (−26%)", "206→152", "A", true, nullptr},
                                });

  // "P_PF" has no resolve line: ten lines, the Qc line second.
  const auto& m = v.results->method;
  ASSERT_EQ(m.size(), 10u);
  EXPECT_EQ(spanText(m[0]),
            "Resolved load: P = 100.00 kW, cosφ₁ = 0.700 (from “Active power (kW) / Existing PF "
            "(cosφ₁)”)");
  // The tangents come from the two angles: tan(acos 0.7) = 1.020 and tan(acos 0.95) = 0.329. The
  // product of the rounded figures would be 69.1, so the 69.15 shows that the full values are
  // used.
  EXPECT_EQ(spanText(m[1]), "Qc = P·(tanφ₁ - tanφ₂) = 100.0·(1.020 - 0.329) = 69.15 kVAR");
  EXPECT_EQ(boldOf(m[1]), "69.15 kVAR");
  // The delta formula: 69 153/(3·2π·50·400²) gives 458.6 µF. Each capacitor sits across the full
  // line voltage.
  EXPECT_EQ(spanText(m[2]), "C = Qc/(3·2πf·V_L²) = 458.6 µF per phase");
  // k is √3 for three phases and 1 for single phase; the single-phase test below expects the other
  // form.
  EXPECT_EQ(spanText(m[5]), "I₁ = S₁/(k·V) = 142.9k/(√3·400) = 206.2 A");
  EXPECT_EQ(boldOf(m[5]), "206.2 A");
  // For delta this is the current in one capacitor leg, Qc/(3·400), and not the line current of
  // the bank.
  EXPECT_EQ(spanText(m[7]), "Ic = Qc/(3·V) = 57.6 A");
  EXPECT_EQ(spanText(m[9]), "Reduction = (1 - I₂/I₁)·100 = (1 - 151.9/206.2)·100 = 26%");
  EXPECT_TRUE(v.inputState(kPfConnection).shown);
  EXPECT_EQ(v.inputState(kPfA).label, "Active power (kW)");
}

TEST(PfCorrectionPage, EachModeResolvesWithItsOwnLineAndTileFlags) {
  struct Row {
    const char* mode;
    // The line that derives the missing quantity. Where there is one, it sits at index 1 and
    // pushes the later lines down by one.
    const char* line2;  // nullptr: no resolve line
    const char* pf;
    bool pfComputed;
    const char* p;
    bool pComputed;
  };
  // Modes that ask for the power factor show it as entered, and modes that ask for P do the same
  // for P. For VP_Z, S = 400²/2 = 80 kVA, so 60 kW gives 0.750; for VI_P, √3·400·150 = 103.9 kVA,
  // so 80 kW gives 0.770.
  const Row rows[] = {
      {"P_PF", nullptr, "0.700", false, "100.0", false},
      {"P_Q", "cosφ₁ = P/√(P²+Q²) = 100/√(100²+70²) = 0.819", "0.819", true, "100.0", false},
      {"S_PF", "P = S·cosφ₁ = 100·0.8 = 80.00 kW", "0.800", false, "80.0", true},
      {"VI_PF", "P = k·V·I·cosφ₁ = √3·400·150·0.8 = 83.14 kW", "0.800", false, "83.1", true},
      {"VI_P", "cosφ₁ = P/(k·V·I) = 80k/(√3·400·150) = 0.770", "0.770", true, "80.0", false},
      {"VP_Z", "S = V²/|Z| = 400²/2; cosφ₁ = P/S = 0.750", "0.750", true, "60.0", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    PfCorrectionState s;
    s.mode = row.mode;
    const PfView v = pfCorrectionView(s, modeTexts(pfMode(row.mode)));
    ASSERT_TRUE(v.results);
    const auto& m = v.results->method;
    // The base is ten lines, with an eleventh when the mode has something to resolve.
    ASSERT_EQ(m.size(), row.line2 ? 11u : 10u);
    if (row.line2) {
      EXPECT_EQ(spanText(m[1]), row.line2);
    }
    EXPECT_EQ(v.results->tiles[2].value, row.pf);
    EXPECT_EQ(v.results->tiles[2].computed, row.pfComputed);
    // The note must agree with the computed flag, so both are driven by the same column of the
    // table.
    EXPECT_EQ(v.results->tiles[2].note, row.pfComputed ? "resolved" : "entered");
    EXPECT_EQ(v.results->tiles[3].value, row.p);
    EXPECT_EQ(v.results->tiles[3].computed, row.pComputed);
    EXPECT_EQ(v.inputState(kPfA).label, std::string(pfMode(row.mode).aLabel));
    EXPECT_EQ(v.inputState(kPfB).label, std::string(pfMode(row.mode).bLabel));
  }
  EXPECT_EQ(pfMode("VP_Z").bLabel, "Load impedance |Z| (Ω)");
}

TEST(PfCorrectionPage, MessagesTakeThePlaceOfTheResults) {
  struct Row {
    const char* mode;
    PfTexts texts;
    const char* message;
    bool warning;
    // nullptr means that no field is marked: the values are acceptable one by one, and the problem
    // lies in how they combine.
    const char* invalidKey;
  };
  // An existing factor equal to the target already counts as met. A factor of 1 also exceeds the
  // target of 0.95 but gets the unity message, so that case takes precedence. In VI_P, 150 kW
  // cannot fit in 103.9 kVA, which is an error and not a warning.
  const Row rows[] = {
      {"P_PF", {"100", "1.2", "0.95", "400"}, "All values > 0; power factors ≤ 1.", false, "b"},
      {"P_PF", {"100", "0.70", "0", "400"}, "All values > 0; power factors ≤ 1.", false, "pf2"},
      {"P_PF", {"", "0.70", "0.95", "400"}, "All values > 0; power factors ≤ 1.", false, "a"},
      {"P_PF", {"100", "0.70", "0.95", "abc"}, "All values > 0; power factors ≤ 1.", false, "V"},
      {"P_PF",
       {"100", "0.70", "0.70", "400"},
       "Existing PF (cosφ₁ = 0.700) already meets or exceeds the target — no correction needed.",
       true,
       nullptr},
      {"P_PF",
       {"100", "1", "0.95", "400"},
       "Load resolves to ~unity PF (cosφ₁ ≈ 1.00) — no reactive power to correct. Re-check the "
       "“Known values” mode and field values.",
       true,
       nullptr},
      {"VI_P",
       {"150", "150", "0.95", "400"},
       "Active power exceeds apparent power — check current / impedance / kVA.",
       false,
       nullptr},
      {"P_Q", {"Infinity", "70", "0.95", "400"}, "All values > 0; power factors ≤ 1.", false, "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    PfCorrectionState s;
    s.mode = row.mode;
    const PfView v = pfCorrectionView(s, row.texts);
    EXPECT_FALSE(v.results);
    // The triangle is withheld along with the results, so no drawing can stand beside a message.
    EXPECT_FALSE(v.triangle);
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, row.message);
    EXPECT_EQ(v.message->warning, row.warning);
    if (row.invalidKey) {
      EXPECT_EQ(v.invalid, std::set<std::string>{row.invalidKey});
    } else {
      EXPECT_TRUE(v.invalid.empty());
    }
    // Labels follow the mode even when the input is rejected, so the user can still see what each
    // field asks for.
    EXPECT_EQ(v.inputState(kPfB).label, std::string(pfMode(row.mode).bLabel));
  }
  // Without the ≤ 1 rule a kVAR of 70 is a valid second field.
  PfCorrectionState q;
  q.mode = "P_Q";
  EXPECT_TRUE(pfCorrectionView(q, {"100", "70", "0.95", "400"}).results);
}

TEST(PfCorrectionPage, SinglePhaseStarAndStepsChangeFormulasAndTiles) {
  PfCorrectionState single;
  // System 0 is single phase. The real power and both factors are as in the defaults, so Qc is
  // still 69.15 kVAR and the differences come from the formulas and the 230 V supply.
  single.system = 0;
  single.connection = 1;  // kept while hidden, ignored for one phase
  const PfView one = pfCorrectionView(single, {"100", "0.70", "0.95", "230"});
  ASSERT_TRUE(one.results);
  EXPECT_FALSE(one.inputState(kPfConnection).shown);
  // 69 153/(2π·50·230²) = 4161.0 µF in one capacitor; the current is 69 153/230 = 300.7 A.
  EXPECT_EQ(one.results->tiles[1].value, "4161.0");
  EXPECT_EQ(one.results->tiles[1].note, "1-ph");
  EXPECT_EQ(one.results->tiles[4].value, "300.7");
  EXPECT_EQ(spanText(one.results->method[2]), "C = Qc/(2πf·V²) = 4161.0 µF per phase");
  EXPECT_EQ(spanText(one.results->method[5]), "I₁ = S₁/(k·V) = 142.9k/(1·230) = 621.1 A");
  EXPECT_EQ(spanText(one.results->method[7]), "Ic = Qc/V = 300.7 A");

  PfCorrectionState star;
  // In star each capacitor sees the line voltage divided by √3, so the same kVAR needs three times
  // the delta capacitance: 3·458.6 ≈ 1375.7 µF. The current is √3 times the delta leg current,
  // about 99.8 A.
  star.connection = 1;
  const PfView s = pfCorrectionView(star, {});
  EXPECT_EQ(s.results->tiles[1].value, "1375.7");
  EXPECT_EQ(s.results->tiles[1].note, "star");
  EXPECT_EQ(spanText(s.results->method[2]), "C = Qc/(2πf·V_L²) = 1375.7 µF per phase");
  EXPECT_EQ(spanText(s.results->method[7]), "Ic = Qc/(√3·V) = 99.8 A");

  PfCorrectionState six;
  // The step count and the frequency are held as text. The steps divide the bank without changing
  // its size: 69.15/6 = 11.5 kVAR.
  six.steps = "6";
  six.frequency = "60";
  const PfView v6 = pfCorrectionView(six, {});
  EXPECT_EQ(v6.results->tiles[5].label, "Per stage (6)");
  EXPECT_EQ(v6.results->tiles[5].value, "11.5");
  EXPECT_EQ(spanText(v6.results->method[8]), "Per stage = Qc/steps = 69.2/6 = 11.5 kVAR");
  EXPECT_EQ(v6.results->tiles[1].value, "382.1");  // 60 Hz: five sixths of the 50 Hz bank
}

TEST(PfCorrectionPage, TriangleSharesOneScaleAndCapsItsSides) {
  const PfView v = pfCorrectionView({}, {});
  ASSERT_TRUE(v.triangle);
  const PfTriangleDrawing& d = *v.triangle;
  // u is the drawn length per kW or kVAR. Here the Q₁ side sets it: 100·1.020 = 102.02 kVAR must
  // fit in 160, so u = 160/102.02 = 1.5683. The other sides use the same u, which keeps the angles
  // true.
  EXPECT_NEAR(d.u, 1.5683, 1e-4);
  EXPECT_NEAR(d.pLen, 156.83, 1e-2);
  EXPECT_NEAR(d.q1Len, 160, 1e-9);
  EXPECT_NEAR(d.q2Len, 51.55, 1e-2);
  EXPECT_EQ(d.pLabel, "P 100 kW");
  EXPECT_EQ(d.s1Label, "S₁ 143kVA");
  EXPECT_EQ(d.s2Label, "S₂ 105kVA");
  EXPECT_EQ(d.qcLabel, "Qc 69");

  // A nearly resistive load: the P side limits the scale (320 / pk) or the cap of 3.2 does.
  const PfTriangleDrawing big = pfTriangleDrawing(200e3, 10e3, 5e3, 200e3, 200e3, 5e3);
  // The smallest limit wins. For 200 kW and 10 kVAR the choices are 320/200 = 1.6, 160/10 = 16 and
  // the cap of 3.2, so P fills its 320.
  EXPECT_DOUBLE_EQ(big.u, 1.6);
  EXPECT_DOUBLE_EQ(big.pLen, 320);
  const PfTriangleDrawing small = pfTriangleDrawing(50e3, 10e3, 5e3, 50e3, 50e3, 5e3);
  // For 50 kW the P limit would allow 320/50 = 6.4, so the cap of 3.2 applies and a small load is
  // not blown up to full width: P is 160 long and Q₁ is 32.
  EXPECT_DOUBLE_EQ(small.u, 3.2);
  EXPECT_DOUBLE_EQ(small.pLen, 160);
  EXPECT_DOUBLE_EQ(small.q1Len, 32);
}

}  // namespace
}  // namespace korvane
