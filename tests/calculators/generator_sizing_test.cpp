/*
 * Checks the choice of a generator size from a running load, a motor start and the site
 * conditions. gensize works out two demands, the running load with its margin and the step when
 * the motor starts, corrects for altitude, temperature and rating class, and looks up the next
 * standard size. The tests vary one part of that chain at a time and compare the intermediate
 * figures as well as the final size.
 */
#include "calculators/calculations/generator_sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace korvane {
namespace {

// The methods are picked by position, so reordering genStartMethods changes what these tests run.
// The first has a multiple of 6, the fifth a multiple of 0.
const GenStartMethod& dol = genStartMethods[0];
const GenStartMethod& noStart = genStartMethods[4];

TEST(GeneratorSizing, DefaultsAreGovernedByTheMotorStart) {
  const GenResult r = gensize("esp", std::nullopt, 100, 0.8, 20, 22, dol.startMult, 0, 25);
  EXPECT_EQ(r.runKva, 100);
  EXPECT_NEAR(r.motorKva, 27.5, 1e-9);
  EXPECT_NEAR(r.startKva, 165, 1e-9);  // 27.5 × 6: the starting PF does not divide
  // The motor's running share is taken out before its starting demand is added: 100 - 27.5 + 165 =
  // 237.5. That exceeds the 120 of load plus 20% margin, so the start governs.
  EXPECT_NEAR(r.stepKva, 237.5, 1e-9);
  EXPECT_EQ(r.siteFactor, 1);
  EXPECT_NEAR(r.requiredKva, 237.5, 1e-9);
  EXPECT_EQ(r.stdKva, 250);
  EXPECT_TRUE(r.startGoverns);
}

TEST(GeneratorSizing, OneMotorStartsTheSameInKwAndInKva) {
  // 22 kW at PF 0.8 runs at 27.5 kVA: entered either way, every start method gives one step.
  for (const GenStartMethod& m : genStartMethods) {
    SCOPED_TRACE(std::string(m.label));
    const GenResult kw = gensize("esp", std::nullopt, 100, 0.8, 20, 22, m.startMult, 0, 25);
    // The motor's kW is 0 here, so the result can come only from the entered 27.5 kVA.
    const GenResult kva = gensize("esp", 27.5, 100, 0.8, 20, 0, m.startMult, 0, 25);
    EXPECT_NEAR(kw.startKva, 27.5 * m.startMult, 1e-9);
    EXPECT_NEAR(kva.startKva, kw.startKva, 1e-9);
    EXPECT_NEAR(kva.stepKva, kw.stepKva, 1e-9);
    EXPECT_EQ(kva.stdKva, kw.stdKva);
  }
}

TEST(GeneratorSizing, SiteDeratingAndPrimeRating) {
  const GenResult r = gensize("prp", std::nullopt, 100, 0.8, 20, 22, noStart.startMult, 1000, 40);
  EXPECT_EQ(r.startKva, 0);
  EXPECT_NEAR(r.stepKva, 72.5, 1e-9);
  EXPECT_NEAR(r.altDerate, 0.085, 1e-12);
  EXPECT_NEAR(r.tempDerate, 0.0272727, 1e-7);
  EXPECT_NEAR(r.siteFactor, 0.8900455, 1e-7);
  // Altitude takes (1000 - 150) / 10000 = 0.085 and temperature (40 - 25) / 550 = 0.02727, leaving
  // 0.915 × 0.97273 = 0.89005. The margin load then gives 120 / (0.89005 × 0.8) = 168.5, hence the
  // 200 size.
  EXPECT_NEAR(r.requiredKva, 168.531, 1e-3);
  EXPECT_EQ(r.stdKva, 200);
  EXPECT_FALSE(r.startGoverns);

  const GenResult cop = gensize("cop", std::nullopt, 100, 0.8, 20, 22, noStart.startMult, 0, 25);
  EXPECT_NEAR(cop.requiredKva, 120 / 0.7, 1e-9);
}

// The entered 30 kVA wins over the 30 kW, which at PF 0.8 would make 37.5. The step is 100 - 30 +
// 180 = 250, itself a standard size.
TEST(GeneratorSizing, AnEnteredMotorKvaIsMultipliedByTheStartMultiple) {
  const GenResult r = gensize("esp", 30.0, 100, 0.8, 20, 30, dol.startMult, 0, 25);
  EXPECT_EQ(r.motorKva, 30);
  EXPECT_EQ(r.startKva, 180);
  EXPECT_EQ(r.stepKva, 250);
  EXPECT_EQ(r.requiredKva, 250);
  EXPECT_EQ(r.stdKva, 250);
}

// Derating starts above 150 for altitude and 25 for ambient, and stops growing at 0.5 and 0.4. A
// cold site earns no credit: -20 gives 0, not a negative derating.
TEST(GeneratorSizing, DeratingLimits) {
  struct Case {
    double altitude, ambient, alt, temp;
  };
  const Case cases[] = {{150, 25, 0, 0},        {5150, 25, 0.5, 0}, {9000, 25, 0.5, 0},
                        {0, 245, 0, 0.4},       {0, 400, 0, 0.4},   {0, -20, 0, 0},
                        {450, 30.5, 0.03, 0.01}};
  for (const Case& c : cases) {
    const GenResult r =
        gensize("esp", std::nullopt, 100, 0.8, 20, 0, noStart.startMult, c.altitude, c.ambient);
    EXPECT_NEAR(r.altDerate, c.alt, 1e-12) << c.altitude;
    EXPECT_NEAR(r.tempDerate, c.temp, 1e-12) << c.ambient;
    EXPECT_NEAR(r.siteFactor, (1 - c.alt) * (1 - c.temp), 1e-12);
  }
}

TEST(GeneratorSizing, MarginGovernsOnEqualityAndANegativeStep) {
  // Step 120 equals the running load with margin: the margin governs.
  const GenResult equal = gensize("esp", 10.0, 100, 0.8, 20, 10, 3, 0, 25);
  EXPECT_EQ(equal.stepKva, 120);
  EXPECT_FALSE(equal.startGoverns);

  const GenResult negative =
      gensize("esp", std::nullopt, 100, 0.8, 20, 160, noStart.startMult, 0, 25);
  // A 160 kW motor at PF 0.8 is 200 kVA, more than the running load of 100, so the step falls to
  // -100 and the margin load of 120 decides.
  EXPECT_EQ(negative.stepKva, -100);
  EXPECT_NEAR(negative.requiredKva, 120, 1e-9);
  EXPECT_FALSE(negative.startGoverns);
}

// A value equal to a size keeps that size. Above the largest, or for NaN, there is no size at all.
TEST(GeneratorSizing, StandardSizesUpTo2500) {
  EXPECT_EQ(genNextStd(1), 8);
  EXPECT_EQ(genNextStd(2500), 2500);
  EXPECT_FALSE(genNextStd(2500.001));
  EXPECT_FALSE(genNextStd(std::nan("")));
}

// An unknown rating key is not replaced by a default: the required kVA becomes NaN, which in turn
// finds no standard size.
TEST(GeneratorSizing, RatingClassesAndAnUnknownKey) {
  EXPECT_EQ(genRatingCeiling("esp"), 1.0);
  EXPECT_EQ(genRatingCeiling("prp"), 0.8);
  EXPECT_EQ(genRatingCeiling("cop"), 0.7);
  const GenResult r = gensize("xyz", std::nullopt, 100, 0.8, 20, 22, dol.startMult, 0, 25);
  EXPECT_TRUE(std::isnan(r.requiredKva));
  EXPECT_FALSE(r.stdKva);
}

}  // namespace
}  // namespace korvane
