/*
 * Checks vdrop, which turns one cable run into resistance and reactance per kilometre, voltage
 * drop, load voltage and conductor loss. Each test takes a fresh copy of one base run, changes the
 * fields it is about and compares the result with fixed figures, a formula or a second call. No
 * state is shared, so the order of the tests does not matter.
 */
#include "calculators/calculations/voltage_drop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

// The page's default run: single-phase copper multicore, 16 mm² at 70 °C, 40 A over 40 m.
VdInput defaultRun() {
  VdInput in;
  in.material = "Cu";
  in.system = "1ph";
  in.cable = "multi";
  in.csaMm2 = 16;
  in.tempC = 70;
  in.parallel = 1;
  in.freqHz = 50;
  in.pf = 0.85;
  in.currentA = 40;
  in.lengthM = 40;
  in.sourceV = 400;
  return in;
}

TEST(Vdrop, DefaultSinglePhaseRun) {
  const VdResult r = vdrop(defaultRun());
  EXPECT_NEAR(r.rOhmKm, 1.38825, 1e-12);
  EXPECT_NEAR(r.xOhmKm, 0.08, 1e-12);
  // Out and back: 2 × 40 A × 40 m × (1.38825 × 0.85 + 0.08 × 0.5268) / 1000 = 3.9109 V, where
  // 0.5268 is sin φ.
  EXPECT_NEAR(r.dropV, 3.910896, 1e-6);
  EXPECT_NEAR(r.dropPct, 0.977724, 1e-6);
  EXPECT_NEAR(r.loadV, 396.089104, 1e-6);
  // Both conductors heat: 2 × 40² × 0.05553 Ω = 177.696 W, without reactance or power factor.
  EXPECT_NEAR(r.lossW, 177.696, 1e-9);
}

TEST(Vdrop, DcIgnoresPowerFactorAndReactance) {
  VdInput in = defaultRun();
  in.system = "dc";
  const VdResult r = vdrop(in);
  EXPECT_NEAR(r.dropV, 4.4424, 1e-9);
  EXPECT_NEAR(r.lossW, 177.696, 1e-9);
  EXPECT_EQ(r.xOhmKm, 0);
  in.pf = 0.3;
  EXPECT_DOUBLE_EQ(vdrop(in).dropV, r.dropV);
}

TEST(Vdrop, ThreePhaseLossOverThreeConductors) {
  VdInput in = defaultRun();
  in.system = "3ph";
  const VdResult r = vdrop(in);
  // √3 stands where a single-phase run has 2; the loss counts three conductors, 3 × 40² × 0.05553
  // Ω.
  EXPECT_NEAR(r.dropV, 3.386936, 1e-6);
  EXPECT_NEAR(r.lossW, 266.544, 1e-9);
}

TEST(Vdrop, AluminiumSingleCoreAt60HzInParallel) {
  VdInput in = defaultRun();
  in.material = "Al";
  in.cable = "uni";
  in.freqHz = 60;
  in.parallel = 2;
  in.system = "3ph";
  const VdResult r = vdrop(in);
  // Resistance and reactance stay per conductor. Only drop and loss are divided by the two in
  // parallel: 3 × 40² × 0.0882 Ω / 2 = 211.68 W.
  EXPECT_NEAR(r.rOhmKm, 2.205, 1e-12);
  EXPECT_NEAR(r.xOhmKm, 0.108, 1e-12);
  EXPECT_NEAR(r.dropV, 2.675870, 1e-6);
  EXPECT_NEAR(r.lossW, 211.68, 1e-9);
}

TEST(Vdrop, At20DegreesResistanceIsRho20OverArea) {
  for (const char* material : {"Cu", "Al"}) {
    VdInput in = defaultRun();
    in.material = material;
    in.tempC = 20;
    const double rho20 = findConductorMaterial(material)->rho20;
    // Exact equality needs a temperature factor of exactly 1 at 20 °C and the same order of
    // operations as the calculation.
    EXPECT_EQ(vdrop(in).rOhmKm, rho20 / 16 * 1000) << material;
  }
}

TEST(Vdrop, PowerFactorAtOrAboveOneDropsTheReactanceTerm) {
  VdInput in = defaultRun();
  in.pf = 1;
  const VdResult unity = vdrop(in);
  const double rPerM = unity.rOhmKm / 1000;
  EXPECT_NEAR(unity.dropV, 2 * 40 * 40 * rPerM, 1e-12);
  in.pf = 1.2;  // refused by the page; cos φ stays the factor while sin φ is 0
  EXPECT_NEAR(vdrop(in).dropV, 2 * 40 * 40 * 1.2 * rPerM, 1e-12);
}

TEST(Vdrop, NoSourceVoltageGivesNoPercentage) {
  VdInput in = defaultRun();
  in.sourceV = 0;
  const VdResult r = vdrop(in);
  EXPECT_EQ(r.dropPct, 0);
  // The load voltage is still source minus drop, so it goes negative here.
  EXPECT_EQ(r.loadV, -r.dropV);
  EXPECT_GT(r.dropV, 0);
}

TEST(Vdrop, NoCurrentNoDropOrLoss) {
  VdInput in = defaultRun();
  in.currentA = 0;
  const VdResult r = vdrop(in);
  EXPECT_EQ(r.dropV, 0);
  EXPECT_EQ(r.lossW, 0);
  EXPECT_EQ(r.loadV, 400);
}

TEST(Vdrop, DoublingParallelConductorsHalvesDropAndLossOnly) {
  for (const char* system : {"dc", "1ph", "3ph"}) {
    VdInput in = defaultRun();
    in.system = system;
    const VdResult one = vdrop(in);
    in.parallel = 2;
    const VdResult two = vdrop(in);
    EXPECT_NEAR(two.dropV, one.dropV / 2, 1e-12) << system;
    EXPECT_NEAR(two.lossW, one.lossW / 2, 1e-12) << system;
    EXPECT_EQ(two.rOhmKm, one.rOhmKm) << system;
    EXPECT_EQ(two.xOhmKm, one.xOhmKm) << system;
  }
}

TEST(Vdrop, UnknownCodesSpreadNaNInsteadOfFailing) {
  VdInput in = defaultRun();
  // NaN is the only sign of an unknown code, so a caller has to test for it with isnan.
  in.material = "Fe";
  EXPECT_TRUE(std::isnan(vdrop(in).dropV));
  in = defaultRun();
  in.cable = "flat";
  EXPECT_TRUE(std::isnan(vdrop(in).dropV));
  in.system = "dc";  // DC has no reactance, so the cable code plays no part
  EXPECT_NEAR(vdrop(in).dropV, 4.4424, 1e-9);
}

}  // namespace
}  // namespace korvane
