/*
 * Follows a fault calculation from grid, transformer and cable impedances to the three-phase
 * current, and from there to the peak, two-phase and earth-fault currents. Tests change one
 * influence at a time from pageDefaults, whose zero grid power and zero cable leave the
 * transformer alone in the path.
 */
#include "calculators/calculations/short_circuit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

ScInput pageDefaults() {
  ScInput in;
  in.level = "lv";
  in.basis = "max";
  in.un = 400;
  in.skVa = 0;
  in.uk = 6;
  in.snVa = 1e6;
  in.pcuW = 11000;
  in.rCable = 0;
  in.xCable = 0;
  in.z0Ratio = 1;
  return in;
}

// zT = 6 % × 400² / 1e6 = 0.0096 Ω and rT = 11000 × 400² / 1e6² = 0.00176 Ω. The current is 1.05 ×
// 400 / (√3 × 0.0096) = 25259 A, and the peak is κ × √2 times that.
TEST(ShortCircuit, PageDefaults) {
  const ScResult r = shortCircuit(pageDefaults());
  EXPECT_DOUBLE_EQ(r.c, 1.05);
  EXPECT_DOUBLE_EQ(r.zT, 0.0096);
  EXPECT_DOUBLE_EQ(r.rT, 0.00176);
  EXPECT_NEAR(r.xT, 0.0094373, 1e-7);
  EXPECT_EQ(r.rQ, 0);
  EXPECT_EQ(r.xQ, 0);
  EXPECT_DOUBLE_EQ(r.zk, 0.0096);
  EXPECT_NEAR(r.ik3, 25259.07, 1e-2);
  EXPECT_NEAR(r.rx, 0.186494, 1e-6);
  EXPECT_NEAR(r.kappa, 1.580074, 1e-6);
  EXPECT_NEAR(r.ip, 56442.99, 1e-2);
  EXPECT_NEAR(r.ik2, 21875, 1e-9);
  EXPECT_NEAR(r.ik1, r.ik3, 1e-9);
}

// The grid's impedance is 1.05 × 400² / 500e6 = 0.000336 Ω, split so that R is a tenth of X.
// Resistances and reactances add separately before the magnitude is taken.
TEST(ShortCircuit, GridImpedanceAdds) {
  ScInput in = pageDefaults();
  in.skVa = 500e6;
  const ScResult r = shortCircuit(in);
  EXPECT_NEAR(r.xQ, 0.000334332, 1e-9);
  EXPECT_DOUBLE_EQ(r.rQ, 0.1 * r.xQ);
  EXPECT_DOUBLE_EQ(r.rk, r.rQ + r.rT);
  EXPECT_DOUBLE_EQ(r.xk, r.xQ + r.xT);
  EXPECT_NEAR(r.ik3, 24407.76, 1e-2);
}

TEST(ShortCircuit, VoltageFactorByLevelAndBasis) {
  struct Case {
    const char* level;
    const char* basis;
    double c;
  };
  for (const Case& k : {Case{"lv", "max", 1.05}, Case{"lv", "min", 0.95}, Case{"mv", "max", 1.10},
                        Case{"mv", "min", 1.00}, Case{"", "", 1.05}}) {
    ScInput in = pageDefaults();
    in.level = k.level;
    in.basis = k.basis;
    EXPECT_DOUBLE_EQ(shortCircuit(in).c, k.c) << k.level << "/" << k.basis;
  }
  ScInput in = pageDefaults();
  in.basis = "min";
  EXPECT_NEAR(shortCircuit(in).ik3, 22853.45, 1e-2);
}

// The share is 3 / (2 + ratio), so a ratio of 3 gives 0.6 and 0 gives 1.5.
TEST(ShortCircuit, LineToEarthFollowsZeroSequenceRatio) {
  for (auto [ratio, share] : {std::pair{1.0, 1.0}, {3.0, 0.6}, {0.0, 1.5}}) {
    ScInput in = pageDefaults();
    in.z0Ratio = ratio;
    in.rCable = 0.002;
    in.xCable = 0.001;
    const ScResult r = shortCircuit(in);
    EXPECT_NEAR(r.ik1, share * r.ik3, 1e-9 * r.ik3) << ratio;
    EXPECT_NEAR(r.ik2, std::sqrt(3.0) / 2 * r.ik3, 1e-9 * r.ik3);
  }
}

TEST(ShortCircuit, NoReactanceGivesPeakFactorTwo) {
  ScInput in = pageDefaults();
  in.pcuW = 60000;  // copper loss equal to the impedance: rT = zT
  const ScResult r = shortCircuit(in);
  EXPECT_EQ(r.xT, 0);
  EXPECT_DOUBLE_EQ(r.rT, 0.0096);
  EXPECT_EQ(r.xk, 0);
  EXPECT_EQ(r.rx, 0);
  EXPECT_DOUBLE_EQ(r.kappa, 2.0);
  EXPECT_DOUBLE_EQ(r.ip, std::sqrt(2.0) * 2 * r.ik3);

  // rT is now 0.0144 against zT of 0.0096, so zT² − rT² is negative; without a floor at zero the
  // square root would be NaN.
  in.pcuW = 90000;  // beyond the impedance: still no reactance, resistance kept
  const ScResult over = shortCircuit(in);
  EXPECT_EQ(over.xT, 0);
  EXPECT_DOUBLE_EQ(over.rT, 0.0144);
}

}  // namespace
}  // namespace korvane
