/*
 * Checks the capacitor bank calculation against hand-computed figures and the step before it,
 * which turns six ways of describing a load into active power and power factor. resolveLoad yields
 * either both values or an error code, "pf1" for an impossible factor and "bad" for input it
 * cannot use, so callers must test the error before dereferencing. pfc takes watts and a factor
 * and returns the reactive power to add, the capacitance per phase and the currents before and
 * after.
 */
#include "calculators/calculations/pf_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

TEST(PfCorrection, DefaultLoadInDeltaGivesTheWholeBank) {
  const PfcResult r = pfc("3", "delta", 100000, 0.70, 0.95, 400, 50);
  EXPECT_NEAR(r.tan1, 1.0202, 1e-4);
  EXPECT_NEAR(r.tan2, 0.3287, 1e-4);
  // Qc is P·(tan1 − tan2) = 100000·(1.0202 − 0.3287). In delta each capacitor sees the full 400 V,
  // so C is Qc/(3·2π·50·400²) = 458.6 µF.
  EXPECT_NEAR(r.qc, 69151.996, 1e-3);
  EXPECT_NEAR(r.cPerPhase * 1e6, 458.578, 1e-3);
  EXPECT_NEAR(r.s1, 142857.14, 1e-2);
  EXPECT_NEAR(r.s2, 105263.16, 1e-2);
  EXPECT_NEAR(r.q1, 100000 * r.tan1, 1e-6);
  EXPECT_NEAR(r.q2, 100000 * r.tan2, 1e-6);
  EXPECT_NEAR(r.i1, 206.197, 1e-3);
  EXPECT_NEAR(r.i2, 151.934, 1e-3);
  EXPECT_NEAR(r.ic, 57.627, 1e-3);
}

TEST(PfCorrection, ConnectionAndPhasesChangeCapacitanceAndCapacitorCurrent) {
  const PfcResult delta = pfc("3", "delta", 100000, 0.70, 0.95, 400, 50);
  const PfcResult star = pfc("3", "star", 100000, 0.70, 0.95, 400, 50);
  EXPECT_NEAR(star.cPerPhase * 1e6, 1375.735, 1e-3);
  // In star each capacitor sees 1/√3 of the voltage and needs three times the capacitance for the
  // same Qc. The capacitor current rises from 69152/(3·400) = 57.6 A to 69152/(√3·400) = 99.8 A,
  // but the load current does not depend on the connection.
  EXPECT_NEAR(star.cPerPhase, 3 * delta.cPerPhase, 1e-12);
  EXPECT_NEAR(star.ic, 99.812, 1e-3);
  EXPECT_DOUBLE_EQ(star.i1, delta.i1);

  // Single phase ignores the connection.
  for (const char* connection : {"delta", "star"}) {
    const PfcResult single = pfc("1", connection, 100000, 0.70, 0.95, 230, 50);
    EXPECT_NEAR(single.cPerPhase * 1e6, 4161.014, 1e-3);
    EXPECT_NEAR(single.ic, 300.661, 1e-3);
    EXPECT_NEAR(single.i1, 621.118, 1e-3);
  }
}

TEST(PfCorrection, ResolvesEveryModeToPowerAndFactor) {
  struct Case {
    const char* mode;
    const char* phases;
    double a, b, voltage;
    double pW, pf;
  };
  // Power is entered in kW or kVA and returned in watts. Worked rows: P_Q gives 100/√(100² + 70²)
  // = 0.8192, VI_P gives 80000/(√3·400·150) = 0.7698, and VP_Z gives 60000/(400²/2) = 0.75.
  const Case cases[] = {
      {"P_PF", "3", 100, 0.70, 400, 100000, 0.70},
      {"P_Q", "3", 100, 70, 400, 100000, 0.819232},
      {"S_PF", "3", 100, 0.80, 400, 80000, 0.80},
      {"VI_PF", "3", 150, 0.80, 400, 83138.44, 0.80},
      {"VI_PF", "1", 150, 0.80, 230, 27600, 0.80},
      {"VI_P", "3", 150, 80, 400, 80000, 0.769800},
      {"VP_Z", "3", 60, 2, 400, 60000, 0.75},
      {"VP_Z", "1", 60, 2, 400, 60000, 0.75},  // V²/|Z| for either system
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.phases);
    const ResolvedLoad r = resolveLoad(c.mode, c.phases, c.a, c.b, c.voltage);
    ASSERT_FALSE(r.error);
    EXPECT_NEAR(*r.pW, c.pW, 1e-2);
    EXPECT_NEAR(*r.pf, c.pf, 1e-6);
  }
}

TEST(PfCorrection, DerivedFactorJustAboveUnityIsOneAndBeyondIsAnError) {
  // This is the apparent power of 150 A at 400 V, 103.92 kW at unity. An excess of 0.04% is taken
  // as rounding and set to exactly 1; 0.06% is refused.
  const double sKw = 1.7320508075688772 * 400 * 150 / 1000;
  const ResolvedLoad within = resolveLoad("VI_P", "3", 150, sKw * 1.0004, 400);
  ASSERT_FALSE(within.error);
  EXPECT_EQ(*within.pf, 1.0);

  const ResolvedLoad beyond = resolveLoad("VI_P", "3", 150, sKw * 1.0006, 400);
  EXPECT_EQ(beyond.error, "pf1");
  EXPECT_FALSE(beyond.pW);
  EXPECT_FALSE(beyond.pf);

  EXPECT_EQ(resolveLoad("VP_Z", "3", 100, 1, 230).error, "pf1");  // S 52 900 VA, pf 1.89
  EXPECT_EQ(resolveLoad("VI_P", "3", 0, 80, 400).error, "pf1");   // no apparent power
}

TEST(PfCorrection, UnresolvableLoadIsBad) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const ResolvedLoad& r :
       {resolveLoad("XX", "3", 100, 0.7, 400), resolveLoad("P_Q", "3", inf, 70, 400),
        resolveLoad("P_PF", "3", 100, 0, 400), resolveLoad("P_PF", "3", 100, std::nan(""), 400)}) {
    EXPECT_EQ(r.error, "bad");
    EXPECT_FALSE(r.pW);
    EXPECT_FALSE(r.pf);
  }
}

TEST(PfCorrection, ModesAreInSelectOrderWithTheirDefaults) {
  ASSERT_EQ(pfModes.size(), 6u);
  const char* ids[] = {"P_PF", "P_Q", "S_PF", "VI_PF", "VI_P", "VP_Z"};
  for (std::size_t i = 0; i < pfModes.size(); ++i) {
    EXPECT_EQ(pfModes[i].id, ids[i]);
    EXPECT_EQ(pfModes[i].pfEntered, pfModes[i].bIsPf);
    // Each mode's defaults resolve to a load.
    const ResolvedLoad r =
        resolveLoad(pfModes[i].id, "3", std::stod(std::string(pfModes[i].aDefault)),
                    std::stod(std::string(pfModes[i].bDefault)), 400);
    EXPECT_FALSE(r.error) << pfModes[i].id;
  }
  EXPECT_EQ(pfModes[5].bLabel, "Load impedance |Z| (Ω)");
}

}  // namespace
}  // namespace korvane
