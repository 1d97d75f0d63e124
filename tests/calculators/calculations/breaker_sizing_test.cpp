/*
 * Pins how a load becomes a breaker rating. The load turns into a current ib, then a design
 * current, then a required current divided by the ambient derating, and the rating is the next
 * size up. An NEC motor goes the other way and takes the largest size within a maximum. The sizing
 * tests alter a few fields of a fresh input, so they share no state and can run in any order. The
 * later tests call the conversion, the ambient table and the size searches directly.
 */
#include "calculators/calculations/breaker_sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The page's defaults: IEC, three phase, general load 50 kW at 400 V, pf 0.85, Iz 90 A.
BreakerInput iecGeneral() {
  BreakerInput in;
  in.standard = "iec";
  in.loadKind = "gen";
  in.system = "3";
  in.unit = "kW";
  in.load = 50;
  in.voltage = 400;
  in.pf = 0.85;
  // Zero leaves the current undivided: 50000 / (√3 × 400 × 0.85) = 84.904 A.
  in.eff = 0;
  in.demand = 1;
  in.marginPct = 0;
  in.ambientC = 30;
  in.cableIz = 90;
  in.dutyFactor = 1.25;
  in.overloadFactor = 1.25;
  in.deviceFactor = 2.5;
  return in;
}

// Power factor, cable and the three factors carry over from iecGeneral, so a changed default there
// moves the motor figures too. The current is 20 × 746 / (√3 × 460 × 0.85 × 0.9) = 24.479 A.
BreakerInput necMotor() {
  BreakerInput in = iecGeneral();
  in.standard = "nec";
  in.loadKind = "motor";
  in.unit = "HP";
  in.load = 20;
  in.voltage = 460;
  in.eff = 0.9;
  return in;
}

// An out-of-range result is blank throughout, even where a current could be worked out: ib is 0
// and a motor's start multiple is back at 1. On the two optional currents, EXPECT_FALSE tests that
// they are empty.
void expectOutOfRange(const BreakerResult& r) {
  EXPECT_TRUE(r.outOfRange);
  EXPECT_EQ(r.ratingA, 0);
  EXPECT_EQ(r.curve, "");
  EXPECT_EQ(r.startMultiple, 1);
  EXPECT_FALSE(r.cableOk);
  EXPECT_FALSE(r.overloadA);
  EXPECT_FALSE(r.branchMaxA);
  EXPECT_EQ(r.ib, 0);
  EXPECT_EQ(r.utilPct, 0);
}

TEST(SizeBreaker, IecGeneralPageDefaults) {
  const BreakerResult r = sizeBreaker(iecGeneral());
  EXPECT_FALSE(r.outOfRange);
  EXPECT_NEAR(r.ib, 84.904, 1e-3);
  EXPECT_DOUBLE_EQ(r.derate, 1.0);
  EXPECT_DOUBLE_EQ(r.designA, r.ib);  // the continuous-duty factor has no effect under IEC
  EXPECT_DOUBLE_EQ(r.requiredA, r.ib);
  EXPECT_EQ(r.ratingA, 100);
  EXPECT_EQ(r.curve, "C");
  EXPECT_NEAR(r.utilPct, 84.9, 1e-2);
  EXPECT_FALSE(r.cableOk);
  EXPECT_EQ(r.startMultiple, 1);
  EXPECT_FALSE(r.overloadA);
  EXPECT_FALSE(r.branchMaxA);
}

// 1.25 × 84.904 = 106.131 A passes 100 and lands on 110. Utilisation starts from the design
// current: 106.131 / 110 = 96.48 %.
TEST(SizeBreaker, NecGeneralContinuousDuty) {
  BreakerInput in = iecGeneral();
  in.standard = "nec";
  const BreakerResult r = sizeBreaker(in);
  EXPECT_NEAR(r.designA, 106.131, 1e-3);
  EXPECT_DOUBLE_EQ(r.requiredA, r.designA);
  EXPECT_EQ(r.ratingA, 110);
  EXPECT_NEAR(r.utilPct, 96.48, 1e-2);
}

// 2.5 × 24.479 = 61.197 A is a ceiling, so the search goes down to 60, not up. Utilisation and
// overload start from the motor current: 24.479 / 60 = 40.80 % and 1.25 × 24.479 = 30.598 A.
TEST(SizeBreaker, NecMotorTakesLargestSizeWithinBranchMaximum) {
  const BreakerResult r = sizeBreaker(necMotor());
  EXPECT_NEAR(r.ib, 24.479, 1e-3);
  EXPECT_DOUBLE_EQ(r.designA, r.ib);
  ASSERT_TRUE(r.branchMaxA);
  EXPECT_NEAR(*r.branchMaxA, 61.197, 1e-3);
  EXPECT_DOUBLE_EQ(r.requiredA, *r.branchMaxA);
  EXPECT_EQ(r.ratingA, 60);
  ASSERT_TRUE(r.overloadA);
  EXPECT_NEAR(*r.overloadA, 30.598, 1e-3);
  EXPECT_NEAR(r.utilPct, 40.80, 1e-2);
  EXPECT_EQ(r.curve, "D");
  EXPECT_EQ(r.startMultiple, 6);
  EXPECT_TRUE(r.cableOk);
}

TEST(SizeBreaker, NecMotorCarryingSizeWinsWhenLarger) {
  // 40 A motor, device multiple 1.75 → maximum 70 A (size 70); a hot room and a 50 % margin
  // need 40 × 1.5 / 0.64 = 93.75 A to be carried → 100 A. The demand factor plays no part.
  BreakerInput in = necMotor();
  in.unit = "A";
  in.load = 40;
  in.deviceFactor = 1.75;
  in.marginPct = 50;
  in.ambientC = 65;
  in.demand = 0.5;
  const BreakerResult r = sizeBreaker(in);
  EXPECT_EQ(r.ratingA, 100);
  EXPECT_DOUBLE_EQ(r.designA, 40);
  EXPECT_DOUBLE_EQ(*r.branchMaxA, 70);

  // Carrying beyond the last rating: the size within the maximum stands.
  in.load = 600;  // maximum 1050 → 1000; carrying 1406 A → none
  EXPECT_EQ(sizeBreaker(in).ratingA, 1000);
}

// Derating raises the required current, 25.471 / 0.91 = 27.990 A, but not the overload setting,
// 1.25 × 25.471 = 31.839 A.
TEST(SizeBreaker, IecMotorDeratedForAmbient) {
  BreakerInput in = iecGeneral();
  in.loadKind = "motor";
  in.load = 15;
  in.ambientC = 40;
  const BreakerResult r = sizeBreaker(in);
  EXPECT_NEAR(r.ib, 25.471, 1e-3);
  EXPECT_DOUBLE_EQ(r.derate, 0.91);
  EXPECT_NEAR(r.requiredA, 27.990, 1e-3);
  EXPECT_EQ(r.ratingA, 32);
  EXPECT_EQ(r.curve, "D");
  ASSERT_TRUE(r.overloadA);
  EXPECT_NEAR(*r.overloadA, 31.839, 1e-3);
  EXPECT_FALSE(r.branchMaxA);
}

TEST(SizeBreaker, OutOfRange) {
  BreakerInput iec = iecGeneral();
  // Draws about 1698 A, above the last IEC rating of 1250 A.
  iec.load = 1000;
  expectOutOfRange(sizeBreaker(iec));

  BreakerInput motor = necMotor();
  motor.unit = "A";
  motor.load = 4;  // maximum 10 A, below the first rating
  expectOutOfRange(sizeBreaker(motor));

  expectOutOfRange(breakerOutOfRange);
}

TEST(SizeBreaker, LastRatingItselfStillFits) {
  BreakerInput iec = iecGeneral();
  iec.unit = "A";
  iec.load = 1250;
  EXPECT_EQ(sizeBreaker(iec).ratingA, 1250);
  EXPECT_DOUBLE_EQ(sizeBreaker(iec).utilPct, 100);

  BreakerInput nec = iec;
  nec.standard = "nec";
  // With no continuous-duty increase the design current equals the load, so the last NEC rating
  // can be hit exactly and then just missed.
  nec.dutyFactor = 1;
  nec.load = 1200;
  EXPECT_EQ(sizeBreaker(nec).ratingA, 1200);
  nec.load = 1200.001;
  EXPECT_TRUE(sizeBreaker(nec).outOfRange);

  BreakerInput exact = iec;
  exact.load = 63;
  EXPECT_EQ(sizeBreaker(exact).ratingA, 63);
}

TEST(SizeBreaker, UtilisationZeroAndCapped) {
  BreakerInput in = iecGeneral();
  in.unit = "A";
  in.load = 0;
  EXPECT_EQ(sizeBreaker(in).utilPct, 0);
  EXPECT_EQ(sizeBreaker(in).ratingA, 6);

  // Hot room, small load: the rating steps up for the derating, utilisation stays design/rating.
  in.load = 5;
  in.ambientC = 65;
  const BreakerResult hot = sizeBreaker(in);
  EXPECT_EQ(hot.ratingA, 10);  // 5 / 0.64 = 7.8 → 10
  EXPECT_DOUBLE_EQ(hot.utilPct, 50);

  // An NEC motor far above the largest size keeps the largest size within its maximum, and its
  // utilisation is capped.
  BreakerInput motor = necMotor();
  motor.unit = "A";
  motor.load = 20000;
  const BreakerResult huge = sizeBreaker(motor);
  EXPECT_EQ(huge.ratingA, 1200);
  // Uncapped, 20000 / 1200 would be about 1667 %.
  EXPECT_EQ(huge.utilPct, 999);
}

// The system sets the divisor: 2 × V for "2" (10000 / 460 = 21.739), √3 × V for "3", plain V for
// "1" and "dc". Power factor counts for kW on "1" but not on "dc". Amperes pass through despite
// the zero voltage, and an unknown unit gives NaN.
TEST(BreakerToCurrent, UnitsAndSystems) {
  EXPECT_NEAR(breakerToCurrent("kVA", "2", 10, 230), 21.739, 1e-3);
  EXPECT_NEAR(breakerToCurrent("kVA", "3", 10, 400, 0.5), 14.434, 1e-3);  // pf not used
  EXPECT_NEAR(breakerToCurrent("kW", "dc", 2, 24, 0.5), 83.333, 1e-3);
  EXPECT_NEAR(breakerToCurrent("kW", "1", 2, 230, 0.8), 10.870, 1e-3);
  EXPECT_NEAR(breakerToCurrent("HP", "1", 1, 230, 1, 0.746), 4.348, 1e-3);
  EXPECT_EQ(breakerToCurrent("A", "3", 17.5, 0, 0, 0), 17.5);
  EXPECT_TRUE(std::isnan(breakerToCurrent("W", "3", 1, 400, 1)));
}

// Values between rows are linear: 22 °C is two tenths of the way from 1.08 at 20 to 1.00 at 30, so
// 1.064. NaN falls back to 1, which means no derating.
TEST(BreakerInterp, TableInterpolatedAndHeldAtItsEnds) {
  struct Case {
    double tempC;
    double factor;
  };
  for (const Case& c :
       {Case{22, 1.064}, Case{42.5, 0.89}, Case{10, 1.08}, Case{20, 1.08}, Case{70, 0.64},
        Case{65, 0.64}, Case{30, 1.0}, Case{55, 0.77}, Case{kNaN, 1}}) {
    EXPECT_NEAR(breakerInterp(c.tempC), c.factor, 1e-12) << c.tempC;
  }
}

// Both searches accept a size equal to the limit. An empty optional reports that no size fits, and
// NaN must end there too instead of picking a size.
TEST(BreakerSteps, NextUpAndPrevDown) {
  EXPECT_EQ(breakerNextUp(iecBreakerRatings, 16), 16);
  EXPECT_EQ(breakerNextUp(iecBreakerRatings, 16.01), 20);
  EXPECT_EQ(breakerNextUp(iecBreakerRatings, 0), 6);
  EXPECT_EQ(breakerNextUp(iecBreakerRatings, 1250.5), std::nullopt);
  EXPECT_EQ(breakerNextUp(iecBreakerRatings, kNaN), std::nullopt);

  EXPECT_EQ(breakerPrevDown(necBreakerRatings, 61.2), 60);
  EXPECT_EQ(breakerPrevDown(necBreakerRatings, 15), 15);
  EXPECT_EQ(breakerPrevDown(necBreakerRatings, 5000), 1200);
  EXPECT_EQ(breakerPrevDown(necBreakerRatings, 14.9), std::nullopt);
  EXPECT_EQ(breakerPrevDown(necBreakerRatings, kNaN), std::nullopt);
}

}  // namespace
}  // namespace korvane
