/*
 * Checks the sizing of an uninterruptible supply from load to modules. The load is converted to
 * VA, raised by the margin to the design load, and divided by the target loading to get the
 * required rating. With a module size of 0 the next standard size is chosen; otherwise the given
 * size is counted up to cover the design load. Redundancy then sets how many modules are installed
 * and how many share the load.
 */
#include "calculators/calculations/ups_sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

UpsResult defaults(const char* redundancy, double moduleKva = 0) {
  return ups("kW", redundancy, 8, 0.9, 1, 20, 80, 1.0, moduleKva);
}

TEST(UpsSizing, DefaultsPickTheStandardModule) {
  const UpsResult r = defaults("N");
  // 8000/0.9 is 8889 VA, 20% margin makes 10667, and a target of 80% makes 13333, so 15 kVA is
  // picked. The load figure is 10667/15000 = 71.11%.
  EXPECT_NEAR(r.va, 8888.89, 1e-2);
  EXPECT_NEAR(r.connectedVa, 8888.89, 1e-2);
  EXPECT_NEAR(r.connectedW, 8000, 1e-9);
  EXPECT_NEAR(r.designVa, 10666.67, 1e-2);
  EXPECT_NEAR(r.requiredVa, 13333.33, 1e-2);
  EXPECT_EQ(r.moduleKva, 15);
  EXPECT_EQ(r.installed, 1);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.systemVa, 15000);
  EXPECT_NEAR(r.loadPct, 71.11, 1e-2);
  EXPECT_EQ(r.deliverableW, 15000);
  EXPECT_FALSE(r.noModule);
}

TEST(UpsSizing, RedundancySetsInstalledAndActiveModules) {
  struct Case {
    const char* redundancy;
    double moduleKva;
    int installed, active;
    double systemVa, loadPct;
  };
  // Three 5 kVA modules cover 10.67 kVA. N1 adds a spare that is not counted as active, so the
  // load figure stays; 2N doubles both counts and halves it.
  const Case cases[] = {
      {"N", 0, 1, 1, 15000, 71.11}, {"N1", 0, 2, 1, 30000, 71.11}, {"2N", 0, 2, 2, 30000, 35.56},
      {"N", 5, 3, 3, 15000, 71.11}, {"N1", 5, 4, 3, 20000, 71.11}, {"2N", 5, 6, 6, 30000, 35.56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.redundancy) + " module " + std::to_string(c.moduleKva));
    const UpsResult r = defaults(c.redundancy, c.moduleKva);
    EXPECT_EQ(r.installed, c.installed);
    EXPECT_EQ(r.active, c.active);
    EXPECT_EQ(r.systemVa, c.systemVa);
    EXPECT_NEAR(r.loadPct, c.loadPct, 1e-2);
  }
  EXPECT_EQ(defaults("N", 5).deliverableW, 5000);
}

TEST(UpsSizing, GivenModuleCountFollowsTheDesignLoadNotTheTarget) {
  const UpsResult r = ups("kW", "N", 18, 1, 1, 0, 80, 1.0, 10);
  // 18 kVA needs two 10 kVA modules and loads them to 90%. Counting against the 80% target would
  // need 22.5 kVA and a third module.
  EXPECT_EQ(r.installed, 2);
  EXPECT_NEAR(r.loadPct, 90, 1e-9);

  const UpsResult kva = ups("kVA", "N", 15, 0.9, 1, 0, 80, 0.8, 10);
  EXPECT_EQ(kva.va, 15000);
  EXPECT_EQ(kva.installed, 2);
  EXPECT_NEAR(kva.loadPct, 75, 1e-9);
  EXPECT_EQ(kva.deliverableW, 8000);
  EXPECT_NEAR(kva.connectedW, 13500, 1e-9);
}

TEST(UpsSizing, LoadUnitsConvertToVa) {
  EXPECT_EQ(upsToVa("VA", 500, 0.5), 500);
  EXPECT_EQ(upsToVa("kVA", 2, 0.5), 2000);
  EXPECT_EQ(upsToVa("kW", 2, 0.5), 4000);
  EXPECT_EQ(upsToVa("W", 500, 0.5), 1000);
}

TEST(UpsSizing, NextStandardSizeCoversTheValueUpTo800) {
  EXPECT_EQ(upsNextStd(0.5), 1);
  EXPECT_EQ(upsNextStd(15), 15);
  EXPECT_EQ(upsNextStd(15.001), 20);
  EXPECT_EQ(upsNextStd(800), 800);
  EXPECT_FALSE(upsNextStd(800.001));
  EXPECT_FALSE(upsNextStd(std::nan("")));
}

TEST(UpsSizing, NoStandardModuleAbove800KvaIsFlaggedWithoutCounting) {
  const UpsResult r = ups("kW", "2N", 600, 0.9, 1, 20, 80, 1.0, 0);
  // 600/0.9·1.2/0.8 is 1000 kVA, above the largest standard size of 800.
  EXPECT_NEAR(r.requiredVa, 1e6, 1e-3);
  EXPECT_TRUE(r.noModule);
  EXPECT_EQ(r.moduleKva, 0);
  EXPECT_EQ(r.installed, 0);
  EXPECT_EQ(r.active, 0);
  EXPECT_EQ(r.systemVa, 0);
  // The system rating is 0 here, so the percentage must not come from dividing by it.
  EXPECT_TRUE(std::isfinite(r.loadPct));
  EXPECT_NEAR(r.designVa, 800000, 1e-6);  // the load figures stay
}

TEST(UpsSizing, GivenModuleWithoutAFiniteCountIsFlagged) {
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity, a count far beyond the int range and NaN must be caught before conversion to a
  // module count.
  for (const UpsResult& r : {ups("kW", "N", inf, 0.9, 1, 20, 80, 1.0, 10),
                             ups("kW", "2N", 1e300, 0.9, 1, 20, 80, 1.0, 1),
                             ups("kW", "N", std::nan(""), 0.9, 1, 20, 80, 1.0, 10)}) {
    EXPECT_TRUE(r.noModule);
    EXPECT_EQ(r.installed, 0);
    EXPECT_EQ(r.active, 0);
  }
}

}  // namespace
}  // namespace korvane
