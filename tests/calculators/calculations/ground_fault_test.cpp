/*
 * Checks two earth-fault loop calculations that add up the impedances in the fault path and divide
 * a voltage by the sum. loopIec warms the conductor resistance, then compares the loop with a
 * maximum and the fault current with the device current. loopNec builds its loop from a
 * transformer, two conductors looked up by material and size, and the connections. Limits, zero
 * and NaN inputs get their own tests because they decide which way a comparison falls.
 */
#include "calculators/calculations/ground_fault.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Warming by 50 °C gives 0.5 × (1 + 0.00393 × 50) = 0.59825 Ω, and 0.35 Ω outside makes 0.94825.
// The limit is 0.95 × 230 / 320 = 0.6828 Ω, and the measured limit uses 0.8 in place of 0.95. The
// fault current of 242.6 A is short of the 320 A needed.
TEST(LoopIec, PageDefaultsFailBothChecks) {
  const LoopIecResult r = loopIec("Cu", 230, 0.35, 0.5, 70, 320);
  EXPECT_DOUBLE_EQ(r.r1r2Hot, 0.59825);
  EXPECT_DOUBLE_EQ(r.zs, 0.94825);
  EXPECT_NEAR(r.iFault, 242.552, 1e-3);
  EXPECT_NEAR(r.zsMax, 0.682813, 1e-6);
  EXPECT_DOUBLE_EQ(r.zsMaxMeasured, 0.575);
  EXPECT_FALSE(r.zsOk);
  EXPECT_FALSE(r.inTime);
}

TEST(LoopIec, AluminiumWarmsFaster) {
  const LoopIecResult r = loopIec("Al", 230, 0.35, 0.5, 70, 320);
  EXPECT_DOUBLE_EQ(r.r1r2Hot, 0.60075);
  EXPECT_DOUBLE_EQ(r.zs, 0.95075);
  // Anything but "Al" is copper.
  EXPECT_DOUBLE_EQ(loopIec("al", 230, 0.35, 0.5, 70, 320).r1r2Hot, 0.59825);
}

TEST(LoopIec, TwentyDegreesLeavesResistanceAsMeasured) {
  for (const char* material : {"Cu", "Al"}) {
    SCOPED_TRACE(material);
    EXPECT_DOUBLE_EQ(loopIec(material, 230, 0.35, 0.5, 20, 320).r1r2Hot, 0.5);
    // Below 20 °C the correction goes negative: copper at 10 °C gives 0.5 × (1 − 0.0393) = 0.48035
    // Ω.
    EXPECT_LT(loopIec(material, 230, 0.35, 0.5, 10, 320).r1r2Hot, 0.5);
  }
}

TEST(LoopIec, ZeroLoopGivesInfiniteCurrentAndPasses) {
  const LoopIecResult r = loopIec("Cu", 230, 0, 0, 70, 320);
  EXPECT_EQ(r.zs, 0);
  EXPECT_TRUE(std::isinf(r.iFault));
  EXPECT_TRUE(r.zsOk);
  EXPECT_TRUE(r.inTime);
}

TEST(LoopIec, LimitsThemselvesPass) {
  // Ia = 230 gives zsMax = 0.95 Ω exactly and, with zs = 1 Ω, a fault current equal to Ia.
  const LoopIecResult atZsMax = loopIec("Cu", 230, 0.45, 0.5, 20, 230);
  EXPECT_DOUBLE_EQ(atZsMax.zs, 0.95);
  EXPECT_EQ(atZsMax.zs, atZsMax.zsMax);
  EXPECT_TRUE(atZsMax.zsOk);

  const LoopIecResult atIa = loopIec("Cu", 230, 0.5, 0.5, 20, 230);
  EXPECT_EQ(atIa.iFault, 230);
  EXPECT_TRUE(atIa.inTime);
}

// Comparisons with NaN are false, so both flags have to be written as conditions for passing. A
// negated failure test such as !(zs > zsMax) would let NaN through.
TEST(LoopIec, NotANumberFailsBothFlags) {
  for (const LoopIecResult& r :
       {loopIec("Cu", 230, kNaN, 0.5, 70, 320), loopIec("Cu", 230, 0.35, 0.5, 70, kNaN),
        loopIec("Cu", kNaN, 0.35, 0.5, 70, 320)}) {
    EXPECT_FALSE(r.zsOk);
    EXPECT_FALSE(r.inTime);
  }
}

// The transformer gives 2 % × 120² / 50000 = 0.00576 Ω. Each conductor is 100 ft at 1.98 Ω per
// 1000 ft, and the connections are entered in milliohms. The total of 0.45176 Ω lets 120 V drive
// 265.6 A.
TEST(LoopNec, PageDefaults) {
  const LoopNecResult r = loopNec("Cu", "12", "12", 120, 50, 2, 100, 50);
  EXPECT_DOUBLE_EQ(r.zTx, 0.00576);
  EXPECT_DOUBLE_EQ(r.rLine, 0.198);
  EXPECT_DOUBLE_EQ(r.rEgc, 0.198);
  EXPECT_DOUBLE_EQ(r.rConn, 0.05);
  EXPECT_DOUBLE_EQ(r.zs, 0.45176);
  EXPECT_NEAR(r.iFault, 265.628, 1e-3);
  EXPECT_EQ(r.faultV, 120);
}

// Line-to-line three-phase choices drive the fault with V/√3; the others with V itself.
TEST(LoopNec, FaultVoltageIsLineToGround) {
  struct Case {
    double volts;
    double zTx;
    double iFault;
    bool divided;
  };
  for (const Case& c : {Case{480, 0.09216, 514.955, true}, Case{208, 0.0173056, 259.200, true},
                        Case{277, 0.0306916, 581.088, false}, Case{240, 0.02304, 511.683, false},
                        Case{400, 0.064, 452.824, true}, Case{230, 0.02116, 492.337, false}}) {
    SCOPED_TRACE(c.volts);
    const LoopNecResult r = loopNec("Cu", "12", "12", c.volts, 50, 2, 100, 50);
    // The transformer impedance uses the voltage as entered, undivided: 2 % × 480² / 50000 =
    // 0.09216. That is why 480 and 277 give different currents although both drive the fault with
    // about 277 V.
    EXPECT_NEAR(r.zTx, c.zTx, 1e-12);
    EXPECT_NEAR(r.iFault, c.iFault, 1e-3);
    EXPECT_DOUBLE_EQ(r.faultV, c.divided ? c.volts / std::sqrt(3.0) : c.volts);
  }
  EXPECT_DOUBLE_EQ(loopNec("Cu", "12", "12", 480, 50, 2, 100, 50).zs, 0.53816);
}

TEST(LoopNec, MarkedVoltagesAreTheThreePhaseLineToLineOnes) {
  int marked = 0;
  for (const NecVoltageOption& option : necSystemVoltages) {
    if (option.lineToLine) {
      ++marked;
      EXPECT_TRUE(option.value == "208" || option.value == "480" || option.value == "400");
    }
  }
  // Without the count, the loop would also pass if no option were marked.
  EXPECT_EQ(marked, 3);
}

TEST(LoopNec, AluminiumUsesItsColumn) {
  const LoopNecResult r = loopNec("Al", "4/0", "4/0", 120, 50, 2, 1000, 0);
  EXPECT_DOUBLE_EQ(r.rLine, 0.1);
  EXPECT_DOUBLE_EQ(r.rEgc, 0.1);
  // The earthing conductor is looked up by its own size, not the line's.
  EXPECT_DOUBLE_EQ(loopNec("Al", "12", "3", 120, 50, 2, 1000, 0).rEgc, 0.403);
}

// A failed lookup spoils only what depends on it: NaN spreads through the sum to the current,
// while the other conductor and the transformer keep their values.
TEST(LoopNec, UnknownKeyGivesNaNWithoutThrowing) {
  const LoopNecResult size = loopNec("Cu", "13", "12", 120, 50, 2, 100, 50);
  EXPECT_TRUE(std::isnan(size.rLine));
  EXPECT_DOUBLE_EQ(size.rEgc, 0.198);
  EXPECT_TRUE(std::isnan(size.zs));
  EXPECT_TRUE(std::isnan(size.iFault));
  EXPECT_DOUBLE_EQ(size.zTx, 0.00576);

  const LoopNecResult material = loopNec("Ag", "12", "12", 120, 50, 2, 100, 50);
  EXPECT_TRUE(std::isnan(material.rLine));
  EXPECT_TRUE(std::isnan(material.rEgc));
  EXPECT_TRUE(std::isnan(material.iFault));
}

// A size offered but absent from a column would reach the user as a NaN result, not an error, so
// the lists are checked against both materials here.
TEST(GroundFaultOptions, EveryOfferedSizeIsInBothColumns) {
  EXPECT_EQ(necLineSizes.size(), 12u);
  EXPECT_EQ(necEgcSizes.size(), 7u);
  auto expectInBothColumns = [](const auto& sizes) {
    for (const LoopOption& o : sizes) {
      EXPECT_EQ(o.value, o.label);
      EXPECT_TRUE(necOhmsPer1000Ft("Cu", o.value) && necOhmsPer1000Ft("Al", o.value)) << o.value;
    }
  };
  expectInBothColumns(necLineSizes);
  expectInBothColumns(necEgcSizes);
  EXPECT_EQ(loopDevices.back().value, "custom");
  EXPECT_EQ(necTransformerKva.front().value, "25");
  EXPECT_EQ(necTransformerKva.back().value, "1000");
}

}  // namespace
}  // namespace korvane
